// Marks the names a shared library publishes. Libraries are built with
// hidden visibility, so every other name stays inside its library.
#pragma once

#define RAVK_EXPORT __attribute__((visibility("default")))
