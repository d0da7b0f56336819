#pragma once
// What the page's touch controls and pads mean, read off the program: which keys they press,
// which of them the page shows, and when a tapped key has been seen.

#include "app/PadMapping.h"
#include "host/web/Controls.h"
#include "shell/Program.h"

namespace estirpe::app {

// The scan code a control means in `context` (see PadMapping.h), or 0 for none: the pad, the
// club and pause press the action keys as they are set now; the menu's choices are the keys 1
// to 5, Esc is Esc and the key to go on is Enter, wherever they are shown.
std::uint8_t ControlKey(const PadContext& context, host::web::Control control);

// The controls the page shows for what `program` waits for now.
host::web::Panel PanelOf(const shell::Program& program);

class PageControls final : public host::web::ProgramView {
 public:
  // `program` must outlive this.
  explicit PageControls(const shell::Program& program) : program_(program) {}

  std::uint8_t KeyOf(host::web::Control control) const override;
  std::uint8_t KeyOf(host::PadInput input) const override;
  host::web::Panel Wanted() const override { return PanelOf(program_); }
  std::uint64_t Progress() const override;

 private:
  const shell::Program& program_;
};

}  // namespace estirpe::app
