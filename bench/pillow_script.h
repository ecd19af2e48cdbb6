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

/// Starts Python with Pillow's open and load of a picture's bytes: the function to hand to
/// pillow_decode, or null when the code failed (its error printed).
inline PyObject* start_pillow_decode() {
    PyObject* globals = run_pillow_script("import io\n"
                                          "from PIL import Image\n"
                                          "def decode(data):\n"
                                          "    image = Image.open(io.BytesIO(data))\n"
                                          "    image.load()\n"
                                          "    return image\n");
    return globals ? PyDict_GetItemString(globals, "decode") : nullptr;
}

/// Opens and loads a picture's bytes (a Python bytes object) with Pillow, then lets the
/// picture go; false (the error printed) when Pillow failed.
inline bool pillow_decode(PyObject* decode, PyObject* bytes) {
    PyObject* image = PyObject_CallOneArg(decode, bytes);
    if (!image) {
        PyErr_Print();
        return false;
    }
    Py_DECREF(image);
    return true;
}
