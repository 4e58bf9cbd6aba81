// Calling kelvo's module (createKelvo, from kelvo.js), for the page and for
// its workers: main with arguments, and a whole run without the terminal,
// or one share of a sweep's run.
'use strict';

// Runs main with the arguments; the promise gives its exit status, also for
// a run that waited for keys on the way (callMain would drop it). With a
// share ({part, parts}) the run is that share of a sweep's points instead
// (kelvo_sweep_share, web/sweep_share.cpp).
function kelvoCallMain(module, args, share = null) {
  const words = ['kelvo', ...args];
  const argv = module._malloc(4 * (words.length + 1));
  words.forEach((word, i) => {
    const size = module.lengthBytesUTF8(word) + 1;
    const text = module._malloc(size);
    module.stringToUTF8(word, text, size);
    module.HEAP32[(argv >> 2) + i] = text;
  });
  module.HEAP32[(argv >> 2) + words.length] = 0;
  if (share) {
    return module.ccall('kelvo_sweep_share', 'number', ['number', 'number', 'number', 'number'],
                        [words.length, argv, share.part, share.parts], {async: true});
  }
  return module.ccall('main', 'number', ['number', 'number'], [words.length, argv], {async: true});
}

// The module compiled once per thread (the page's or a worker's), each run a
// fresh instance of it: a sweep's share then pays for an instance only.
let kelvoCompiled = null;
function kelvoCompiledModule() {
  if (kelvoCompiled === null) {
    kelvoCompiled = fetch('kelvo.wasm', {credentials: 'same-origin'})
        .then((response) => {
          if (!response.ok) throw new Error(`kelvo.wasm: ${response.status} ${response.statusText}`);
          return response.arrayBuffer();
        })
        .then((bytes) => WebAssembly.compile(bytes));
    kelvoCompiled.catch(() => { kelvoCompiled = null; });  // tried anew by the next run
  }
  return kelvoCompiled;
}

// One run in a fresh instance without the terminal, as a program whose
// standard output is a pipe and whose input is the text given (empty by
// default), read to its end: its status, its output and diagnostics as
// text, the files it wrote by name. With a share, that share of the run.
function kelvoRunWithoutTerminal(args, input = '', share = null) {
  const queue = new TextEncoder().encode(input);
  let taken = 0;
  const out = [];
  const err = [];
  const files = {};
  const hooks = {
    terminal: false,
    breakPending: false,
    write(fd, bytes) { (fd === 1 ? out : err).push(bytes); },
    waitInput: () => Promise.resolve(taken < queue.length ? 1 : -1),
    takeInput(size) {
      const part = queue.subarray(taken, taken + size);
      taken += part.length;
      return part;
    },
    inputWaiting: () => taken < queue.length,
    discardInput() { taken = queue.length; },
    file(path, bytes) { files[path] = bytes; },
  };
  const text = (parts) => {
    const decoder = new TextDecoder();
    return parts.map((bytes) => decoder.decode(bytes, {stream: true})).join('') + decoder.decode();
  };
  return new Promise((resolve, reject) => {
    const finish = (status) => resolve({status, stdout: text(out), stderr: text(err), files});
    createKelvo({
      kelvo: hooks,
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      onExit: finish,  // a run that ends through exit()
      instantiateWasm(imports, receive) {
        kelvoCompiledModule().then((compiled) => WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled)))
            .catch(reject);
        return {};
      },
    }).then((module) => kelvoCallMain(module, args, share)).then(finish, reject);
  });
}
