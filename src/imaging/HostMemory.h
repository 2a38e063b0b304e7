#pragma once

// The one allocation pair for pixel memory: memory from one is released only
// by the other.
void* host_malloc(unsigned long size);
void host_free(void* p);
