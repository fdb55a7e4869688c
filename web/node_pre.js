// The node program sees the process's environment (TRICKS_LOG, ...) as the
// desktop's does; Emscripten's own is made up.
Module.preRun = (Module.preRun || []).concat(function () { Object.assign(ENV, process.env); });
