#pragma once
// The serial classes of the composer's document that an archive may create by name: the
// only names that clipboard, drag and undo data can make the composer instantiate.

#include "platform/documents/serial_object.h"

const platform::ClassRegistry& DocumentClasses();
