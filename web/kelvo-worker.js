// The form's runs, off the page's thread so that the page and its dialogue
// stay live while a long sweep is computed: each message {id, args, input,
// share} is answered with the run's {id, status, stdout, stderr, files}; a
// share ({part, parts}, or null for the whole run) is one worker's part of
// a sweep that the page spreads over several.
'use strict';
importScripts('kelvo.js', 'kelvo-run.js');
kelvoCompiledModule();  // compiled while the page starts, before the first run

onmessage = (event) => {
  const {id, args, input, share} = event.data;
  kelvoRunWithoutTerminal(args, input, share).then(
      (result) => postMessage({id, ...result}),
      (error) => postMessage({id, status: 1, stdout: '', stderr: `kelvo could not run: ${error}\n`, files: {}}));
};
