// Level 15: six drums in a row, and a little drum that hops along them. The
// question is which drum its sixth hop lands on; its last two hops are
// quick, and the sixth one goes back to the left.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

// The hop cycle of imgDrum along the seven markers (one hop a second, on an
// arc above the line between two markers), and the taps on the drums.
class level15 : public Component {
public:
    static constexpr const char* kName = "level15";
    static void describe(Fields<level15>& f);

    std::vector<Ref<Object>> pos;  // the markers; only their world positions count
    int index = 0;                 // the marker the current hop goes to, 1 to 6
    std::vector<Ref<Button>> btnDrum;
    Vec3 center;      // centre of the current hop's arc
    float timer = 0;  // seconds since the current hop began
    Ref<Object> imgDrum;
    float deltaT = 0;  // progress of the current hop
    Ref<Button> btnTrue;

    void onCreate() override;
    void onUpdate() override;
    void DrumClick();
    void TrueClick();

private:
    Vec3 marker(int k) const;
    void aimHop();
};

}  // namespace tk
