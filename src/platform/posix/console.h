// The terminal console beyond the contract, for the keyboard's wait.
#pragma once

// After the program was stopped and continued: the terminal taken again and the whole screen
// drawn anew from the model, cursor and colour where they were. Nothing otherwise. Called where
// the program waits or writes.
void ActOnContinue();
