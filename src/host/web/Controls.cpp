#include "host/web/Controls.h"

#include <algorithm>

namespace estirpe::host::web {

std::optional<Control> ControlNamed(std::string_view name) {
  const auto* found = std::find(kControlNames.begin(), kControlNames.end(), name);
  if (found == kControlNames.end()) return std::nullopt;
  return static_cast<Control>(found - kControlNames.begin());
}

std::optional<PadInput> PadInputNamed(std::string_view name) {
  constexpr std::array<std::string_view, kPadInputCount> kNames = {
      "up", "down", "left", "right", "a", "b", "x", "y", "back", "start", "other"};
  const auto* found = std::find(kNames.begin(), kNames.end(), name);
  if (found == kNames.end()) return std::nullopt;
  return static_cast<PadInput>(found - kNames.begin());
}

std::string_view PanelName(Panel panel) {
  switch (panel) {
    case Panel::kMenu:
      return "menu";
    case Panel::kGame:
      return "game";
    case Panel::kKeys:
      return "keys";
    case Panel::kGoOn:
      return "go-on";
    case Panel::kRecords:
      return "records";
    case Panel::kName:
      return "name";
    case Panel::kNone:
      break;
  }
  return "none";
}

void ControlKeys::Press(const std::string& source, std::uint8_t code, bool untilSeen,
                        Cycles shortest) {
  actions_.push_back({source, code > 127 ? std::uint8_t{0} : code, true, untilSeen, shortest});
}

void ControlKeys::Lift(const std::string& source) {
  actions_.push_back({source, 0, false, false, 0});
}

void ControlKeys::LiftAll() {
  for (const auto& [source, held] : held_) Lift(source);
}

void ControlKeys::Take(Cycles now, std::uint64_t progress, std::vector<Event>& events) {
  for (const Action& action : actions_) {
    if (action.press) {
      // Pressed again before its key went up: the key stays down.
      if (auto found = held_.find(action.source); found != held_.end()) {
        found->second.lifted = false;
        continue;
      }
      held_[action.source] = {action.code, action.untilSeen, action.shortest, now, progress, false};
      if (action.code != 0 && holders_[action.code]++ == 0) {
        events.emplace_back(KeyEvent{action.code, true});
      }
    } else if (auto found = held_.find(action.source); found != held_.end()) {
      found->second.lifted = true;
    }
  }
  actions_.clear();
  for (auto it = held_.begin(); it != held_.end();) {
    const Held& held = it->second;
    const Cycles down = now - held.since;
    const bool seen = !held.untilSeen || held.progress != progress || down >= kLongestTap;
    if (!held.lifted || down < held.shortest || !seen) {
      ++it;
      continue;
    }
    if (held.code != 0 && --holders_[held.code] == 0) {
      events.emplace_back(KeyEvent{held.code, false});
    }
    it = held_.erase(it);
  }
}

}  // namespace estirpe::host::web
