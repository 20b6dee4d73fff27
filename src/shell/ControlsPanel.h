#pragma once
// The settings' controls panel: every remappable action with its keys and its gamepad buttons.
// Pressing a binding (touch, mouse, or the focus) records the next key or pad button for it;
// a clash with another action, or a key the game keeps, is refused and said why; Defaults puts
// every action back; a switch turns the gamepad's rumble off or on. Bindings are kept by the action table (Actions) in the settings store. The
// panel builds its rows when first shown; it sits inside the settings popup, so back closes both.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/input/Actions.h"

#include <string>
#include <vector>

class Text;

class ControlsPanel : public Component {
public:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    /// Starts recording for row `row` (0-based), keys for even handler values, pad for odd:
    /// argument = row * 2 + (pad ? 1 : 0).
    void record(int rowAndDevice);
    /// Every action back to its default keys and buttons.
    void defaults();
    /// Hides the panel.
    void close();
    /// The gamepad's rumble on or off ("Controls.Rumble": 1 off, 2 on, never set on).
    void toggleRumble();

    /// What the status line says now.
    std::string status() const;

private:
    struct Row {
        std::string action;
        Ref<Text> keys, pad;
    };
    void build();
    void refresh();
    void setStatus(const std::string& s);
    void stopRecording();

    std::vector<Row> rows_;
    Ref<Text> status_, rumble_;
    int recordingRow_ = -1;
    Actions::Device recordingDevice_ = Actions::Device::Keys;
    bool built_ = false;
};
