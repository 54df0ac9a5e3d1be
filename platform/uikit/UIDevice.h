#pragma once

// The device: a phone or a tablet, as the display's chrome chooses.

enum class UIUserInterfaceIdiom : int { Unspecified = -1, Phone = 0, Pad = 1 };

class UIDevice {
public:
    static UIDevice& currentDevice();

    UIUserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    void setUserInterfaceIdiom(UIUserInterfaceIdiom idiom) { idiom_ = idiom; }

private:
    UIDevice() = default;

    UIUserInterfaceIdiom idiom_ = UIUserInterfaceIdiom::Phone;
};
