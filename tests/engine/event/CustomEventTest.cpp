// Custom events: the dispatcher's own events refer to the caller's name, and the list of listeners
// it reuses between dispatches must survive a handler that dispatches again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"

using engine::EventCustom;
using engine::EventDispatcher;

TEST(CustomEvent, ADispatchInsideAHandlerLeavesTheOuterOneWhole) {
    std::vector<std::string> seen;
    {
        EventDispatcher d;
        // Names longer than a string's inline buffer, built at run time.
        const std::string outer = std::string(40, 'o'), inner = std::string(40, 'i');
        std::string outerData = "first", innerData = "nested";
        // Each listener notes who it is, the event's name and its data.
        auto listen = [&](const std::string& name, const char* who) {
            return d.addCustomEventListener(name, [&seen, who](EventCustom* e) {
                seen.push_back(std::string(who) + " " + std::string(e->getEventName()) + " " +
                               *static_cast<const std::string*>(e->getUserData()));
            });
        };
        auto* first = listen(outer, "a1");
        listen(inner, "b1");
        listen(inner, "b2");
        listen(outer, "a2");
        auto noted = first->onEvent;
        first->onEvent = [&, noted](EventCustom* e) {
            noted(e);
            d.dispatchCustomEvent(inner, &innerData);
        };
        d.dispatchCustomEvent(outer, &outerData);
        const std::string o = " " + outer + " first", i = " " + inner + " nested";
        EXPECT_EQ(seen, (std::vector<std::string>{"a1" + o, "b1" + i, "b2" + i, "a2" + o}));
    }
    engine::AutoreleasePool::getInstance().clear();
}

TEST(CustomEvent, TheOwningEventKeepsItsNameAfterTheCallersIsGone) {
    auto* owned = new EventCustom(std::string(40, 'x'));
    std::string name(40, 'y');
    EventCustom borrowed(EventCustom::BorrowName{}, name);
    EXPECT_EQ(owned->getEventName(), std::string(40, 'x'));
    EXPECT_EQ(borrowed.getEventName(), name);
    owned->release();
}
