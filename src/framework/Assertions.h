#pragma once

// While false, failed assertions are only written to the console. Answering
// No in the assertion box clears it for the rest of the process.
extern bool assertions_enabled;

// Reports a failed assertion: writes it to the console and asks the user, in
// a box on the application's thread, whether to go on showing such boxes or
// to stop in the debugger. A report from another thread is handed to the
// application's slot "ZkAssertFailed(QString, uint, QString, void*)", which
// calls back here with result set, and waits for the answer; reports from
// several threads are shown one at a time. When result is not null the chosen
// button is stored there and nothing else is done.
void Zk_AssertFailed(char const* file, unsigned int line, char const* function, int* result);
