#pragma once

#include "imaging/IntRect.h"
#include "imaging/ZkImageBuffer.h"

// ZkImageBuffer::CopyFrom for large copies made between parallel steps: bands
// of rows go to the executor's pool while the calling thread copies bands
// too, and it returns once every row is copied. Fresh memory is first touched
// on several cores as well, so its page faults do not queue on one thread.
// Small copies are made directly.
void CopyInBands(ZkImageBuffer& to, IntRect const& rect, ZkImageBuffer const& from);
