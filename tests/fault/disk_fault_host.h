// What the fault switch asks of the host: to end this process outright, as a crash or an
// operator's kill would, and to send it a signal as if from outside. One file per host.
#pragma once

// Ends the process at once: no handler, no flush, nothing of the program runs after it.
[[noreturn]] void KillProcessForTest();

// Sends the process `signalNumber` and returns, if the signal lets it.
void SignalProcessForTest(int signalNumber);
