#pragma once
// Calls to make when something happens: whoever cares connects a function and keeps the
// Connection; emit() calls every connected function at once, in the order they connected.
// Dropping the Connection (or the component that holds it) disconnects; a Connection outliving
// its Signal does nothing.

#include <functional>
#include <memory>
#include <vector>

class Signal {
    struct Slot {
        int id;
        std::function<void()> call;
    };
    using Slots = std::vector<Slot>;

public:
    class Connection {
    public:
        Connection() = default;
        Connection(Connection&& o) noexcept : slots_(std::move(o.slots_)), id_(o.id_) { o.id_ = 0; }
        Connection& operator=(Connection&& o) noexcept {
            if (this != &o) {
                disconnect();
                slots_ = std::move(o.slots_);
                id_ = o.id_;
                o.id_ = 0;
            }
            return *this;
        }
        // A copy is connected to nothing, and assigning one keeps this connection: a component
        // copied whole (a clone) connects its own.
        Connection(const Connection&) {}
        Connection& operator=(const Connection&) { return *this; }
        ~Connection() { disconnect(); }

        void disconnect() {
            if (auto slots = slots_.lock())
                std::erase_if(*slots, [this](const Slot& s) { return s.id == id_; });
            slots_.reset();
            id_ = 0;
        }
        bool connected() const { return id_ != 0 && !slots_.expired(); }

    private:
        friend class Signal;
        std::weak_ptr<Slots> slots_;
        int id_ = 0;
    };

    [[nodiscard]] Connection connect(std::function<void()> f) {
        Connection c;
        c.id_ = ++lastId_;
        c.slots_ = slots_;
        slots_->push_back({c.id_, std::move(f)});
        return c;
    }

    void emit() const {
        // Copied first: a call may connect or disconnect while the list is walked.
        std::vector<std::function<void()>> calls;
        calls.reserve(slots_->size());
        for (const Slot& s : *slots_)
            calls.push_back(s.call);
        for (auto& c : calls)
            c();
    }

private:
    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
    int lastId_ = 0;
};
