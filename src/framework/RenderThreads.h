#pragma once

// The threads a render runs on: one per processor core the system reports,
// or one for a render that must not spread (a thumbnail's). Asked once where
// a render's record is filled; the record holds the answer for its stages
// and tasks.
int RenderThreads(bool multithreaded);
