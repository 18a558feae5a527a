/*
 * Queues save notices in one state shared by the whole program and hands them to the installed
 * presenter; without one they wait until present() brings it.
 */
#include "common/SaveNotice.h"

#include "engine/storage/Database.h"

namespace {
struct State {
    const void* owner = nullptr;
    SaveNotice::Presenter presenter;
    std::string pending;
};
State& state() {
    // Never deleted, so a notice raised while the program shuts down still finds its state.
    static State* s = new State();
    return *s;
}
}  // namespace

void SaveNotice::install(engine::Database& save) {
    save.setNoticeHandler([](const std::string& text) { raise(text); });
}

void SaveNotice::raise(const std::string& text) {
    State& s = state();
    if (!s.pending.empty()) s.pending += "\n";
    s.pending += text;
    if (!s.presenter) return;
    // Moved out first: the presenter may raise nothing, but must never see its own text again.
    std::string shown;
    shown.swap(s.pending);
    s.presenter(shown);
}

void SaveNotice::present(const void* owner, Presenter presenter) {
    State& s = state();
    s.owner = owner;
    s.presenter = std::move(presenter);
    if (s.presenter && !s.pending.empty()) {
        std::string shown;
        shown.swap(s.pending);
        s.presenter(shown);
    }
}

void SaveNotice::clear(const void* owner) {
    State& s = state();
    // When the next scene has called present() before the old one clears, the owner is already the
    // new one, and the late clear() must not take its presenter away.
    if (s.owner != owner) return;
    s.owner = nullptr;
    s.presenter = nullptr;
}

void SaveNotice::showAgain(const std::string& text) {
    if (!text.empty()) raise(text);
}

const std::string& SaveNotice::pending() {
    return state().pending;
}
