// The page around the program: it checks that the browser can run it, shows the data
// package arriving, then the canvas, and hands the started program to reader.js. data.js
// loads the data package into the program's file system, wellnote.js is the program; both
// start once this has set up Module. A service worker (sw.js) keeps the site for a visit
// without the network.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const loadingText = document.getElementById('loading-text');
  const loadingBar = document.getElementById('loading-bar');
  const message = document.getElementById('message');

  function fail(text) {
    loading.hidden = true;
    canvas.hidden = true;
    message.textContent = text;
    message.hidden = false;
  }

  // The sound thread shares the program's memory, which a browser allows only to a page
  // isolated from other origins.
  if (!self.crossOriginIsolated || typeof SharedArrayBuffer === 'undefined') {
    fail('This page has to be served with cross-origin isolation, and this server does not give it: ' +
         'its responses need the headers "Cross-Origin-Opener-Policy: same-origin" and ' +
         '"Cross-Origin-Embedder-Policy: require-corp" (scripts/web/serve sends them).');
    return;
  }
  if (typeof WebAssembly !== 'object') {
    fail('This browser does not run WebAssembly, which the presentation needs.');
    return;
  }

  if ('serviceWorker' in navigator)
    navigator.serviceWorker.register('sw.js').catch(error => console.error('no service worker: ' + error));

  const megabytes = bytes => (bytes / 1e6).toFixed(1);
  // A file of the site that could not be had, named on the page.
  let missingNamed = false;
  const failMissing = text => {
    missingNamed = true;
    fail(text);
  };
  window.Module = {
    canvas: canvas,
    // The log's echo on standard output: the program puts the log's numbered lines on
    // the console itself.
    print: () => {},
    printErr: text => console.error(text),
    // The data package's loader reports "Downloading data... (loaded/total)".
    setStatus: status => {
      const progress = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(status);
      if (!progress)
        return;
      const loaded = Number(progress[1]);
      const total = Number(progress[2]);
      loadingBar.style.width = (total > 0 ? 100 * loaded / total : 0) + '%';
      loadingText.textContent = 'Loading the presentation… ' + megabytes(loaded) + ' of ' + megabytes(total) + ' MB';
    },
    onRuntimeInitialized: () => {
      loading.hidden = true;
      canvas.hidden = false;
    },
    // After main: the program's window and first page are there.
    postRun: [() => OmbrelReader.start(Module, Module.FS)],
    // A missing file the page has named already says more than the abort it leads to.
    onAbort: what => {
      if (!missingNamed)
        fail('The presentation stopped: ' + what);
    },
  };

  for (const name of ['data.js', 'wellnote.js']) {
    const script = document.createElement('script');
    script.src = name;
    script.async = false;
    script.onerror = () => failMissing('The page could not load ' + name + '.');
    document.body.append(script);
  }
  // The files the scripts fetch for themselves report a failure only on the console, and
  // the page would wait for ever: each is asked for here too, beside them, so that one
  // missing or refused is named.
  for (const name of ['data.data', 'wellnote.wasm', 'wellnote.worker.js']) {
    fetch(name, {method: 'HEAD', cache: 'no-store'}).then(
      response => {
        if (!response.ok)
          failMissing('The page could not load ' + name + ' (' + response.status + ' ' + response.statusText + ').');
      },
      () => failMissing('The page could not load ' + name + ': the server did not answer.'));
  }
})();
