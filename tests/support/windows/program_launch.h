// Starting the built program with CreateProcessW and pipes of its own. The
// test program itself runs under the emulator, when there is one, so the
// program it starts is a native child of it and the emulator is not named.
// No command interpreter stands between the two: wine's cmd, under load, at
// times failed to find a program it was given by its full path.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kelvo::testing_support {

// Arguments go through the Unicode command line: a byte that is not UTF-8
// cannot reach the program as given.
inline constexpr bool arguments_pass_any_byte = false;

inline int process_id() { return static_cast<int>(::GetCurrentProcessId()); }

namespace windows_launch {

inline std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

// One word as CommandLineToArgvW and the C run-time read it back: in quotes,
// a quote and the backslashes before it escaped by backslashes.
inline std::wstring quoted(const std::wstring& word) {
  std::wstring result = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    result += c;
  }
  result.append(2 * backslashes, L'\\');
  return result + L'"';
}

// The test's own environment with the variables given set, sorted by name as
// Windows keeps an environment block. Set here, inside Windows, a name that
// starts with a digit reaches the program: wine drops one from the Unix side.
inline std::wstring environment_block(const std::vector<std::pair<std::string, std::string>>& variables) {
  std::vector<std::wstring> entries;
  const auto name_of = [](const std::wstring& entry) {
    // A leading '=' is part of the name (the per-drive directories).
    return entry.substr(0, entry.find(L'=', 1));
  };
  if (wchar_t* strings = ::GetEnvironmentStringsW()) {
    for (const wchar_t* p = strings; *p != L'\0'; p += std::wcslen(p) + 1) entries.emplace_back(p);
    ::FreeEnvironmentStringsW(strings);
  }
  for (const auto& [name, value] : variables) {
    const std::wstring wide_name = wide(name);
    std::erase_if(entries, [&](const std::wstring& entry) { return _wcsicmp(name_of(entry).c_str(), wide_name.c_str()) == 0; });
    entries.push_back(wide_name + L'=' + wide(value));
  }
  std::sort(entries.begin(), entries.end(), [&](const std::wstring& a, const std::wstring& b) {
    return _wcsicmp(name_of(a).c_str(), name_of(b).c_str()) < 0;
  });
  std::wstring block;
  for (const std::wstring& entry : entries) block += entry + L'\0';
  return block + L'\0';
}

// Reads a pipe to its end.
inline void drain(HANDLE pipe, std::string& text) {
  char buffer[4096];
  DWORD n = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
}

// One start: the exit status, or -1 (with the reason on error) when the
// program could not be started.
inline int start_once(const std::wstring& command_line, const std::wstring* environment, const std::string& input_file,
                      std::string& output, std::string& error) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE input = ::CreateFileW(std::filesystem::path(input_file).make_preferred().c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (input == INVALID_HANDLE_VALUE) {
    error = "cannot open " + input_file;
    return -1;
  }
  HANDLE out_read, out_write, err_read, err_write;
  if (!::CreatePipe(&out_read, &out_write, &inherited, 0)) {
    ::CloseHandle(input);
    return -1;
  }
  if (!::CreatePipe(&err_read, &err_write, &inherited, 0)) {
    for (HANDLE h : {input, out_read, out_write}) ::CloseHandle(h);
    return -1;
  }
  // Only the child's ends are inherited, so each read ends when the child's
  // last handle to its pipe closes.
  ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION process{};
  std::wstring line = command_line;  // CreateProcessW may write into it
  const BOOL started = ::CreateProcessW(
      nullptr, line.data(), nullptr, nullptr, TRUE, environment ? CREATE_UNICODE_ENVIRONMENT : 0,
      environment ? const_cast<wchar_t*>(environment->c_str()) : nullptr, nullptr, &startup, &process);
  const DWORD start_error = ::GetLastError();
  for (HANDLE h : {input, out_write, err_write}) ::CloseHandle(h);
  if (!started) {
    for (HANDLE h : {out_read, err_read}) ::CloseHandle(h);
    error = "CreateProcessW failed: error " + std::to_string(start_error);
    return -1;
  }
  std::thread error_reader(drain, err_read, std::ref(error));
  drain(out_read, output);
  error_reader.join();
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  for (HANDLE h : {process.hProcess, process.hThread, out_read, err_read}) ::CloseHandle(h);
  return static_cast<int>(status);
}

}  // namespace windows_launch

// Runs binary with args, standard input from input_file and the variables
// added to its environment; what it wrote on standard output and standard
// error, and its exit status (-1 when it could not be started).
//
// About one start in a few thousand under wine ends with status 1 before the
// program runs (wine's own fault, seen with any program that imports
// SHELL32), while kelvo writes something in every run that ends with status 1:
// a run that ends so and wrote nothing at all is said in the test's output and
// started once more. A run that wrote anything is the program's own and stands.
inline int run_program(const std::string&, const std::string& binary, const std::vector<std::string>& args,
                       const std::string& input_file, const std::vector<std::pair<std::string, std::string>>& variables,
                       std::string& output, std::string& error) {
  std::wstring command_line = windows_launch::quoted(std::filesystem::path(binary).make_preferred().wstring());
  for (const std::string& arg : args) command_line += L' ' + windows_launch::quoted(windows_launch::wide(arg));
  const std::wstring environment = windows_launch::environment_block(variables);
  const std::wstring* block = variables.empty() ? nullptr : &environment;
  int status = windows_launch::start_once(command_line, block, input_file, output, error);
  if (status == 1 && output.empty() && error.empty()) {
    std::printf("wine failed to start %s (status 1, no output at all), retrying\n", binary.c_str());
    std::fflush(stdout);
    status = windows_launch::start_once(command_line, block, input_file, output, error);
  }
  return status;
}

}  // namespace kelvo::testing_support
