// The window opens at the size the player left it, and at the given size when the stored one is
// missing or unusable.

#include "platform/render/RenderBackend.h"
#include "platform/store/SettingsStore.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowSize, OpensAtTheStoredSizeAndIgnoresAnUnusableOne) {
    SettingsStore store;
    store.openInMemory();
    Prefs::use(&store);
    struct Case {
        int width, height;
        glm::ivec2 expected;
    };
    const Case cases[] = {{900, 500, {900, 500}}, {5, 500, {640, 360}}, {900, 99999, {640, 360}}};
    for (const Case& c : cases) {
        store.setInt("Window.Width", c.width);
        store.setInt("Window.Height", c.height);
        BackendOptions o;
        o.kind = BackendOptions::Kind::Window;
        o.forceSoftware = true;
        o.width = 640, o.height = 360;
        std::string error;
        auto backend = makeBackend(o, error);
        if (!backend) GTEST_SKIP() << "no window here: " << error;
        EXPECT_EQ(backend->outputSize(), c.expected) << c.width << " x " << c.height;
    }
    Prefs::use(nullptr);
}

}  // namespace
