#pragma once
// The main window's accelerator table: the keys that send a command. Menu shortcuts come
// from it, and the accelerator edit turns the same keys into commands to itself.

#include <QKeyCombination>

#include <cstdint>
#include <span>

struct Accelerator {
    QKeyCombination key;
    uint32_t id;
};

/// Every key of the table, in table order (a command may have several keys).
std::span<const Accelerator> MainAccelerators();

/// The command of a key, 0 when the table has none.
uint32_t AcceleratorCommand(QKeyCombination key);
