// Atomic replacement of a file through a temporary beside it, moved over the
// target by MoveFileExW once its text is on the disk. Paths are UTF-8 and go
// to the system as UTF-16. A device (NUL, a COM port) or a named pipe is
// written in place. Windows keeps no permission bits to carry over: the new
// file takes the access rules of its directory, as any new file there would;
// a read-only target is refused, as cmd's `>` refuses it. MoveFileExW
// replaces a symbolic link itself, not the file it names.
#include "platform/file_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/windows/system.h"

namespace kelvo::platform {
namespace {

// The temporary's name is ".NAME.XXXXXX" beside the target; NAME is cut so
// that the whole stays within the usual 255-character limit of a file name.
constexpr std::size_t longest_name_part = 200;
constexpr int creation_attempts = 100;

// Six characters that differ from one attempt, process and moment to the next.
std::string unique_suffix(int attempt) {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  unsigned long long mixed = static_cast<unsigned long long>(now.QuadPart) * 0x9E3779B97F4A7C15ull;
  mixed ^= (static_cast<unsigned long long>(::GetCurrentProcessId()) << 20) + static_cast<unsigned>(attempt);
  mixed *= 0xBF58476D1CE4E5B9ull;
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += letters[(mixed >> 40) % 36];
    mixed = mixed * 6364136223846793005ull + 1442695040888963407ull;
  }
  return suffix;
}

bool write_all(HANDLE file, std::string_view text) {
  while (!text.empty()) {
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1 << 20));
    DWORD written = 0;
    if (::WriteFile(file, text.data(), size, &written, nullptr) == 0) return false;
    if (written == 0) {
      ::SetLastError(ERROR_HANDLE_DISK_FULL);
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

FileOutputStatus error_status(FileStep step) { return {step, windows::errno_from_error(::GetLastError())}; }

// A target that is no file on a disk takes the text as it is.
std::optional<FileOutputStatus> write_in_place(const std::wstring& target, std::string_view text) {
  const HANDLE device = ::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (device == INVALID_HANDLE_VALUE) return std::nullopt;  // a new file, or one to be refused below
  if (::GetFileType(device) == FILE_TYPE_DISK) {
    ::CloseHandle(device);
    return std::nullopt;
  }
  FileOutputStatus status;
  if (!write_all(device, text)) status = error_status(FileStep::write);
  if (::CloseHandle(device) == 0 && status.ok()) status = error_status(FileStep::close);
  return status;
}

}  // namespace

std::size_t file_name_start(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  if (separator != std::string_view::npos) return separator + 1;
  // "C:name" is a name in the current directory of drive C.
  return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

FileOutputStatus write_file_atomically(const std::string& path, std::string_view text) {
  const std::size_t start = file_name_start(path);
  std::string name = path.substr(start);
  if (name.size() > longest_name_part) name.resize(longest_name_part);
  const std::wstring target = windows::wide_from_utf8(path);
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return {FileStep::open_target, EISDIR};
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    return {FileStep::open_target, EACCES};
  if (const auto in_place = write_in_place(target, text)) return *in_place;

  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < creation_attempts && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = windows::wide_from_utf8(path.substr(0, start) + "." + name + "." + unique_suffix(attempt));
    file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) return {FileStep::create_temporary, windows::errno_from_error(::GetLastError())};

  FileOutputStatus status;
  auto fail = [&](FileStep step) {
    if (status.ok()) status = {step, windows::errno_from_error(::GetLastError())};
  };
  if (!write_all(file, text)) fail(FileStep::write);
  if (status.ok() && ::FlushFileBuffers(file) == 0) fail(FileStep::sync);
  if (::CloseHandle(file) == 0) fail(FileStep::close);
  // WRITE_THROUGH: the move is on the disk when the call returns.
  if (status.ok() &&
      ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
    fail(FileStep::rename);
  if (!status.ok()) ::DeleteFileW(temporary.c_str());
  return status;
}

}  // namespace kelvo::platform
