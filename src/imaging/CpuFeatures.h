#pragma once

// Whether the kernels built for AVX2 may run here: the processor has it and
// the environment variable VELMO_NO_AVX2 is not set (it lets the pictures be
// compared with the SSE2 kernels on one machine). Asked once per process.
bool ProcessorHasAvx2();

// Marks the upper halves of the vector registers as unused (vzeroupper), on
// processors with AVX; elsewhere nothing. While they count as used, some
// processors make code built for SSE2 pay dearly for every switch to code
// built for AVX, such as the maths library's powf on a processor with FMA:
// hundreds of cycles a call where it otherwise takes twenty. A thread starts
// with the state of the thread that made it (Qt's start-up leaves the GUI
// thread's upper halves in use, and the pool's threads are made from it),
// and library code may leave them in use, so every job of the executor
// starts with them cleared, and a loop that calls such functions after such
// code clears them first. Changes no value anyone reads.
void ClearUpperVectorHalves();
