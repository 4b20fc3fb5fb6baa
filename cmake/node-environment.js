// Linked before each wasm program: the program sees the environment node was started with, as a
// native program sees its own (emscripten gives a program a fixed environment of its own).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
    Object.assign(ENV, process.env);
});
