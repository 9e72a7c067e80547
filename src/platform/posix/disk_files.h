// The DOS file handles of the layer, beyond what backend.h declares.
#pragma once

// Hands every byte still collected for an open file to the host; for the ends of the program.
void FlushOpenHandles();
