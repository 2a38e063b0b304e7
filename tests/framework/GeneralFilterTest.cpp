/*
 * Follows the live filter object from creation to deletion: the global pGenFilter that publishes
 * it, the product identity's resource count, the colour conversion hook, rendering and the current
 * parameters. CreateGeneralFilter needs a host, a registered product identity and a registered
 * filter kind, and the tests take these away one at a time to see creation refused. The scoped
 * helpers undo each registration when they leave their block, which matters because this state is
 * shared by the whole process.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <new>
#include <stdexcept>

#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "framework/support/LiveFilterKit.h"
#include "imaging/ZkColor.h"

namespace {

using framework_test::LiveFilterScope;
using framework_test::MinimalFilter;
using framework_test::ScopedEnvironment;
using framework_test::ScopedGeneralFilter;
using framework_test::ScopedProductIdentity;
using framework_test::TestHostAdapter;
using framework_test::TestProductIdentity;

TEST(LiveFilterObject, IsPublishedWhileItLivesWithEveryRegisteredDefault) {
    TestProductIdentity identity;
    // Declared before the owner, so it is destroyed after it: the identity is still registered
    // while the filter object is being deleted.
    ScopedProductIdentity const registered(identity);
    framework_test::RegisterMinimalFilterKind();
    TestHostAdapter host(PixelOrganization(kColorSpaceRGB, 3, false), IntRect(), 1);
    ScopedGeneralFilter owner(CreateGeneralFilter(&host, MinimalFilter::kKind));
    IGeneralFilter* const object = owner.get();
    ASSERT_NE(object, nullptr);
    // The cast brings both sides to the interface type, since the interface part of the object
    // need not share the address of the whole.
    ASSERT_EQ(static_cast<IGeneralFilter*>(pGenFilter), object);
    EXPECT_EQ(identity.resourcesRegistered, 1);
    // Starting from a plain QObject pointer makes the casts below depend on the meta-object data,
    // including the declared interface.
    QObject* const asObject = pGenFilter;
    EXPECT_EQ(qobject_cast<IGeneralFilter*>(asObject), object);
    EXPECT_EQ(qobject_cast<GeneralFilter*>(asObject), pGenFilter);
    EXPECT_EQ(pGenFilter->filter->filterKind, MinimalFilter::kKind);
    FilterParameters const& current = pGenFilter->currentParameters;
    EXPECT_EQ(current.GetParameter<int>(MinimalFilter::kOwnKey), 7);
    // These two keys exist only because this filter reports layer support, the 4 checked below,
    // and output intensity.
    EXPECT_TRUE(current.GetParameter<bool>("NLnl"_key));
    EXPECT_EQ(current.GetParameter<int>("Intn"_key), 100);
    EXPECT_EQ(ZkColor::fnConvertColor, &GeneralFilterConvertColor);
    EXPECT_EQ(object->GetFilterUniqueIdentifier(), QStringLiteral("Tarnwick Test Minimal"));
    EXPECT_EQ(object->GetFilterName(), QStringLiteral("Unknown"));
    EXPECT_EQ(object->GetOutputLayerSupport(), 4);
    EXPECT_TRUE(object->RequiresShape());
    EXPECT_TRUE(object->SupportsGrayscale());

    // Deleting the object must withdraw the global pointer and release the resources counted as 1
    // above.
    owner.reset();
    EXPECT_EQ(pGenFilter, nullptr);
    EXPECT_EQ(identity.resourcesRegistered, 0);
    // Deleting null must be accepted and do nothing.
    DeleteGeneralFilter(nullptr);
}

TEST(LiveFilterObject, AFailedCreationLeavesNothingBehind) {
    TestHostAdapter host(PixelOrganization(kColorSpaceRGB, 3, false), IntRect(), 1);
    {
        TestProductIdentity identity;
        ScopedProductIdentity const registered(identity);
        // Kind 98 is known but its creator throws, while 12345 was never registered here; both
        // must end in a null result, not in an exception that reaches the caller.
        GeneralFilter::RegisterFilterKind(
            98, []() -> std::shared_ptr<Filter> { throw std::bad_alloc(); });
        for (int const kind : {98, 12345}) {
            // The temporary owner deletes the object if creation succeeds against expectation, so
            // one failed check does not leave a live filter for the next.
            EXPECT_EQ(ScopedGeneralFilter(CreateGeneralFilter(&host, kind)), nullptr) << kind;
            EXPECT_EQ(pGenFilter, nullptr);
            EXPECT_EQ(identity.resourcesRegistered, 0);
        }
    }
    // The identity went with the block above. The kind is registered, so the missing identity is
    // the only reason left to refuse.
    framework_test::RegisterMinimalFilterKind();
    EXPECT_EQ(ScopedGeneralFilter(CreateGeneralFilter(&host, MinimalFilter::kKind)), nullptr)
        << "without the product identity";
    EXPECT_EQ(pGenFilter, nullptr);
}

// Without a host there is no photo to render: refused at once, not in Render.
TEST(LiveFilterObject, NoHostIsRefused) {
    TestProductIdentity identity;
    ScopedProductIdentity const registered(identity);
    framework_test::RegisterMinimalFilterKind();
    EXPECT_EQ(ScopedGeneralFilter(CreateGeneralFilter(nullptr, MinimalFilter::kKind)), nullptr);
    EXPECT_EQ(pGenFilter, nullptr);
    EXPECT_EQ(identity.resourcesRegistered, 0);
}

// The scopes unregister even when an assertion ends the test early.
void FailWhileRegistered() {
    // Static, so both outlive the scopes below whichever way the function is left.
    static TestProductIdentity identity;
    static TestHostAdapter host(PixelOrganization(kColorSpaceRGB, 3, false), IntRect(), 1);
    ScopedProductIdentity const registered(identity);
    framework_test::RegisterMinimalFilterKind();
    ScopedGeneralFilter const owner(CreateGeneralFilter(&host, MinimalFilter::kKind));
    ASSERT_NE(owner, nullptr);
    FAIL() << "ends the test here";
}

TEST(LiveFilterObject, ScopesLeaveNothingRegisteredAfterAFailure) {
    // The expected failure is caught and does not fail this test. The text must match, so a
    // failure of the creation check instead would be reported.
    EXPECT_FATAL_FAILURE(FailWhileRegistered(), "ends the test here");
    EXPECT_EQ(RegisteredProductIdentity(), nullptr);
    EXPECT_EQ(pGenFilter, nullptr);
}

TEST(ColorHook, ForwardsToTheLiveHostAndNeverToAGoneOne) {
    short const in[4] = {10, 20, 30, 40};
    short out[4] = {};
    {
        // The conversion has to reach the host while the scope is open, which its counter shows;
        // the inner block then ends the scope before the calls below.
        LiveFilterScope scope;
        GeneralFilterConvertColor(kColorSpaceCMYK, in, kColorSpaceRGB, out);
        EXPECT_EQ(scope.host.colorConversions.load(), 1);
    }
    // The host went with the live object; a call into it would be a use
    // after free, which the address sanitizer reports.
    short same[4] = {};
    // Without a host, equal colour spaces still copy the samples through.
    GeneralFilterConvertColor(kColorSpaceRGB, in, kColorSpaceRGB, same);
    EXPECT_EQ(std::vector<short>(same, same + 4), std::vector<short>(in, in + 4));
    // Between different spaces nothing can be converted without a host, so the output must keep
    // its -1 marks instead of receiving unconverted samples.
    short untouched[4] = {-1, -1, -1, -1};
    GeneralFilterConvertColor(kColorSpaceCMYK, in, kColorSpaceRGB, untouched);
    EXPECT_EQ(std::vector<short>(untouched, untouched + 4), std::vector<short>(4, -1));
}

TEST(LiveFilterRender, RendersTheHostsPhotoWithTheCurrentParameters) {
    TestProductIdentity identity;
    ScopedProductIdentity const registered(identity);
    framework_test::RegisterMinimalFilterKind();
    TestHostAdapter host(PixelOrganization(kColorSpaceRGB, 3, false), IntRect{0, 0, 4, 4}, 3);
    ScopedGeneralFilter const owner(CreateGeneralFilter(&host, MinimalFilter::kKind));
    IGeneralFilter* const object = owner.get();
    ASSERT_NE(object, nullptr);
    // Creation accepts a host with 3 bytes per channel; only Render turns it down.
    EXPECT_EQ(object->Render(), kZkFailed) << "the engine renders 1 or 2 bytes per channel only";
    // A second host with 1 byte per channel and real buffers, so that the same filter object can
    // render this time.
    TestHostAdapter photo(PixelOrganization(kColorSpaceRGB, 3, false), IntRect{0, 0, 4, 4}, 1);
    photo.source = std::make_shared<ZkImageBuffer>(IntRect{0, 0, 4, 4}, 1, 3);
    photo.result = std::make_shared<ZkImageBuffer>(IntRect{0, 0, 4, 4}, 1, 3);
    pGenFilter->host = &photo;
    EXPECT_EQ(object->Render(), kZkSuccess);
    // The 4 by 4 photo must arrive as one block that covers it whole.
    EXPECT_EQ(photo.writtenBlocks, std::vector<IntRect>{IntRect(0, 0, 4, 4)});
    EXPECT_EQ(pGenFilter->filter->parameters.map, pGenFilter->currentParameters.map)
        << "rendered with the current parameters";
}

TEST(CurrentParameters, GetReplacesTheWholeMapAndLeavesExcludedKeysOut) {
    LiveFilterScope scope;
    FilterParametersMap out;
    // A key the live parameters do not have. The comparison of whole maps below fails if it
    // survives the call.
    out.map.insert("Xtra"_key, 5);
    EXPECT_EQ(scope.live->GetCurrentParameters(out), 0);
    EXPECT_EQ(out.map, scope.live->currentParameters.map);
    // The exclusion list is shared by the process, so it is cleared right after the one call that
    // needs it.
    ParameterTypeRegistry::single.excludedKeys = {MinimalFilter::kOwnKey};
    scope.live->GetCurrentParameters(out);
    ParameterTypeRegistry::single.excludedKeys.clear();
    EXPECT_FALSE(out.map.contains(MinimalFilter::kOwnKey));
    // Exactly one entry fewer: the excluded key is gone and no other was dropped with it.
    EXPECT_EQ(out.map.size(), scope.live->currentParameters.map.size() - 1);
}

}  // namespace
