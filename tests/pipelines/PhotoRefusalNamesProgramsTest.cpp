// A photo refused for the machine's room beside another Velmo program names
// that program, as a render's refusal does. The other program is the tests'
// peer (support/peer/ProgramsPeer.cpp).
#include <gtest/gtest.h>

#include <QString>
#include <optional>

#include "imaging/budget/MemoryRefusal.h"
#include "imaging/budget/ProcessMemory.h"
#include "imaging/budget/ProgramsLedger.h"
#include "support/ProgramsPeer.h"
#include "support/WaitUntil.h"

namespace {

using velmo::test::kMiB;
using velmo::test::Peer;
using velmo::test::WaitUntil;

// What another program mapped of its reservation counts for nothing in the
// room, as the machine's measure has it already: the photo's refusal names
// the program all the same, with what it holds, since that is what the
// photo lacks.
TEST(OtherProgramsNamedByAPhotoRefusal, EvenWhereTheyMappedAllTheyReserved) {
    Peer peer({"map", QString::number(64 * kMiB)});
    ASSERT_TRUE(peer.Ready()) << peer.Told().toStdString();
    ASSERT_TRUE(WaitUntil([] {
        programs_ledger::Others const others = programs_ledger::ReadOthers();
        return others.reserved == 64 * kMiB && others.unspent == 0;
    }));
    std::optional<MemoryRoom> const room = MemoryRoomIn(MemoryAccounts::OfThisProcess());
    if (!room || room->bound != MemoryRoom::Bound::kMachine) {
        GTEST_SKIP() << "a limit of the process's own or of its control group bounds it";
    }
    int const reader = 0;
    PhotoMemory const taken = TakePhotoMemory(room->bytes + (std::size_t{1} << 30), &reader);
    ASSERT_TRUE(taken.refusal);
    EXPECT_TRUE(taken.refusal->endsWith(
        QStringLiteral(" Another Velmo program (programs_peer, process %1) holds 67 MB of the "
                       "computer's memory.")
            .arg(peer.Pid())))
        << taken.refusal->toStdString();
}

}  // namespace
