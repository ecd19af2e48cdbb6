#pragma once
// The Pillow side of a peer benchmark: Python code, run once, that defines the functions
// the benchmark calls.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

/// Starts Python and runs code in a namespace of its own: that namespace (whose entries are
/// the functions the code defined), or null when the code failed (its error printed).
inline PyObject* run_pillow_script(const char* code) {
    Py_Initialize();
    PyObject* globals = PyDict_New();
    PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
    PyObject* done = PyRun_String(code, Py_file_input, globals, globals);
    if (!done) {
        PyErr_Print();
        return nullptr;
    }
    Py_DECREF(done);
    return globals;
}
