#pragma once

#include <string>
#include <vector>

#include "toolkit/error.h"
#include "toolkit/testing.h"

namespace testing_support {

struct Call {
    int id;
    toolkit::CallKind kind;
    std::vector<toolkit::Value> args;
};

// A component that records every call; calls with the ids in fail_ids throw.
class RecordingComponent : public toolkit::Dispatch {
public:
    explicit RecordingComponent(std::vector<Call>& log) : log_(log) {}
    std::vector<int> fail_ids;
    std::function<toolkit::Value(const Call&)> answer;

    toolkit::Value invoke(int id, toolkit::CallKind kind, const std::vector<toolkit::Value>& args) override {
        log_.push_back({id, kind, args});
        for (int f : fail_ids)
            if (f == id) throw toolkit::Error("call " + std::to_string(id), "refused by the fake");
        return answer ? answer(log_.back()) : toolkit::Value{};
    }

private:
    std::vector<Call>& log_;
};

// Puts a recording fake in place of every component of a kind for the life of this object.
class FakeComponents {
public:
    explicit FakeComponents(toolkit::ControlKind kind) : kind_(kind) {
        toolkit::set_component_factory(kind, [this](const toolkit::ControlDesign&) {
            auto c = std::make_unique<RecordingComponent>(calls);
            c->fail_ids = fail_ids;
            c->answer = answer;
            last = c.get();
            return c;
        });
    }
    ~FakeComponents() { toolkit::set_component_factory(kind_, nullptr); }

    std::vector<Call> calls;
    std::vector<int> fail_ids;  // set before the component is made
    std::function<toolkit::Value(const Call&)> answer;
    RecordingComponent* last = nullptr;

private:
    toolkit::ControlKind kind_;
};

}  // namespace testing_support
