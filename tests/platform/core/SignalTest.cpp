// Signals: calls in the order connected, at once; a dropped or copied connection calls nothing;
// a connection may outlive its signal, and a call may disconnect another mid-emit.

#include "platform/core/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(Signal, CallsInOrderUntilDisconnectedAndSurvivesItsSignal) {
    std::string order;
    auto signal = std::make_unique<Signal>();
    Signal::Connection a = signal->connect([&] { order += "a"; });
    Signal::Connection b;
    Signal::Connection c = signal->connect([&] {
        order += "c";
        b.disconnect(); // reached already this time; gone from the next
    });
    b = signal->connect([&] { order += "b"; });
    signal->emit();
    EXPECT_EQ(order, "acb");
    signal->emit();
    EXPECT_EQ(order, "acbac");

    Signal::Connection copy = a; // a copy is connected to nothing
    EXPECT_FALSE(copy.connected());
    { Signal::Connection moved = std::move(a); }
    signal->emit();
    EXPECT_EQ(order, "acbacc");

    EXPECT_TRUE(c.connected());
    signal.reset();
    EXPECT_FALSE(c.connected());
    c.disconnect(); // harmless once the signal is gone
}

} // namespace
