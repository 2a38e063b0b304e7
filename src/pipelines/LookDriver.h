#pragma once

#include <cstddef>
#include <optional>

#include "framework/RenderParameters.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"
#include "imaging/budget/ProcessMemory.h"
#include "pipelines/FilmLook.h"

// Renders `block` (the task's view of the block's output) through the
// render's look, its steps spread over the threads its plan runs on and held
// to them (Executor::ThreadsAtMost), nested steps too. The block is
// cut into pieces whose working images take at most `workingBytesAtMost`
// bytes (0: WorkingBytesAtMost of the layer), worked one after the other,
// each piece taking its turn of the task's progress, which reports to `sink`.
//
// A piece is worked by one of three strategies (see BlockPlan):
// - in row groups: no acting step reads neighbours, so a few rows at a time
//   are made from the source, worked through every step and written back;
// - on the whole working image: each run of steps that work pixel by pixel
//   is one pass in bands of rows, each step that reads neighbours works the
//   whole image, parallel inside, and the rest is finished in row groups
//   (made by the last step that reads neighbours where it writes its rows
//   apart: the resize);
// - a channel at a time: the steps from the first that reads neighbours to
//   the last work one channel of the image at a time; each channel is then
//   finished and blended into the block in turn, or kept with the others
//   and finished as from the whole image;
// - on the whole working image held in a store of planes, in memory as far
//   as the room has them and on the disc beyond, where it does not fit the
//   room (BlockPlan::stored): as on the whole image, each pass a band of rows
//   or a strip of columns at a time, so that no far-reaching step is worked
//   twice; the disc's room for the planes is taken before the first pixel,
//   and a disc too short refuses the block (RenderFailure, words naming it).
// Every piece ends with dust and scratches and the selection on the block.
//
// Before the first pixel, the plan is held to the room the process has
// (`room`, measured for the block before anything of it was held, which is
// not measured again; else measured in the process's ledger,
// SettleInTheLedger, the render's output counted where it is yet to be
// written, and what the plan counts reserved until the block ends): a plan
// over it is cut further (see PlanBlock), and where no cut fits, the block is
// refused with RenderRefusedException, which says why in words for the user.
template <class T>
void DriveLook(FilmLook<T> const& look, RenderParameters<T> const& params, Image<T>& block,
               ProgressUpdateSink& sink, std::size_t workingBytesAtMost = 0,
               std::optional<MemoryRoom> room = std::nullopt);

extern template void DriveLook(FilmLook<unsigned char> const&,
                               RenderParameters<unsigned char> const&, Image<unsigned char>&,
                               ProgressUpdateSink&, std::size_t, std::optional<MemoryRoom>);
extern template void DriveLook(FilmLook<unsigned short> const&,
                               RenderParameters<unsigned short> const&, Image<unsigned short>&,
                               ProgressUpdateSink&, std::size_t, std::optional<MemoryRoom>);
extern template void DriveLook(FilmLook<float> const&, RenderParameters<float> const&,
                               Image<float>&, ProgressUpdateSink&, std::size_t,
                               std::optional<MemoryRoom>);
