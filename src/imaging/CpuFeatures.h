#pragma once

// Whether the kernels built for AVX2 may run here: the processor has it and
// the environment variable VELMO_NO_AVX2 is not set (it lets the pictures be
// compared with the SSE2 kernels on one machine). Asked once per process.
bool ProcessorHasAvx2();
