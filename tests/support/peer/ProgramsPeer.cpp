// Another program beside the tests' own, holding what its arguments say in
// the budgets the programs share:
//   reserve BYTES         reserved in its memory ledger, none of it mapped;
//   unrenewed BYTES       reserved so, its entry in the programs' ledger
//                         never renewed;
//   map BYTES             reserved and then mapped (written) whole by the
//                         buffers of the work that reserved it;
//   beside BYTES MAPPED   reserved, none of it mapped, and MAPPED bytes
//                         mapped (written) beside it that it did not reserve;
//   plan FOLDER BYTES     planned by a layer picture store in FOLDER;
//   aside FOLDER BYTES    promised to a scratch file by a store in FOLDER.
// It says "ready" once it holds it, lets go of it on a line "release" and
// says "released", and ends when its input does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effects/layers/LayerPictureStore.h"
#include "imaging/HostMemory.h"
#include "imaging/RenderException.h"
#include "imaging/budget/MemoryLedger.h"
#include "imaging/budget/ProgramsLedger.h"

namespace {

void Say(char const* words) {
    std::printf("%s\n", words);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::string const what = argv[1];
    std::optional<HostBuffersOwner> buffers;
    std::optional<MemoryLedger::Reservation> reserved;
    std::unique_ptr<void, void (*)(void*)> mapped(nullptr, &host_free);
    std::vector<char> beside;
    std::unique_ptr<LayerPictureStore> store;
    std::optional<LayerPictureStore::Plan> plan;
    std::unique_ptr<LayerPictureStore::AsideRoom> aside;
    try {
        if (what == "reserve" || what == "map" || what == "unrenewed" ||
            (what == "beside" && argc == 4)) {
            std::size_t const bytes = std::strtoull(argv[2], nullptr, 10);
            if (what == "unrenewed") programs_ledger::StopRenewingForTests();
            static int owner = 0;
            buffers.emplace();
            MemoryLedger::Turn turn(MemoryLedger::OfTheProcess(), &owner);
            reserved.emplace(turn.Reserve(bytes));
            if (what == "map") {
                mapped.reset(host_malloc(bytes));
                if (!mapped) return 1;
                std::memset(mapped.get(), 1, bytes);
            } else if (what == "beside") {
                beside.resize(std::strtoull(argv[3], nullptr, 10));
                std::memset(beside.data(), 1, beside.size());
            }
        } else if ((what == "plan" || what == "aside") && argc == 4) {
            store = std::make_unique<LayerPictureStore>(QString::fromLocal8Bit(argv[2]));
            qint64 const bytes = std::strtoll(argv[3], nullptr, 10);
            if (what == "plan") {
                plan.emplace(*store, bytes);
            } else {
                aside = store->PromiseAsideOrWait(bytes);
            }
        } else {
            return 2;
        }
    } catch (RenderFailure const& failure) {
        std::printf("refused: %s\n", failure.Words().toLocal8Bit().constData());
        return 1;
    }
    Say("ready");
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line != "release") continue;
        reserved.reset();
        mapped.reset();
        beside = {};
        plan.reset();
        aside.reset();
        Say("released");
    }
    return 0;
}
