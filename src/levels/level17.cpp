/*
 * Compares each frame's sideways accelerometer reading with a threshold to swap the pictures,
 * while the win comes separately through the button's listener.
 */
#include "levels/level17.h"

#include "levels/levels.h"

namespace tk {

void level17::describe(Fields<level17>& f) {
    f.pub("btnWallet", &level17::btnWallet)
        .pub("imgNoFly", &level17::imgNoFly)
        .pub("imgFly", &level17::imgFly)
        .priv("graity", &level17::graity);
}

void level17::onCreate() {
    graity = 0;
    if (btnWallet) btnWallet->addListener([this] { WalletClick(); });
}

// Never undone: once lifted, the pictures stay in the air.
void level17::blowEverythingUp() {
    // imgFly sets the count, so resting pictures beyond its length stay shown.
    for (size_t k = 0; k < imgFly.size(); ++k) {
        show(imgFly[k]);
        hide(entry(imgNoFly, static_cast<int>(k)));
    }
}

void level17::onUpdate() {
    graity = engine().input().accelerometer().x;
    // Only the current reading counts: a steady tilt of -0.6 works like a shake, exactly 0.5 does
    // not.
    if (graity < -0.5f || graity > 0.5f) blowEverythingUp();
}

void level17::WalletClick() { raiseWin(); }

void addLevel17(ComponentTable& t) { t.add<level17>(); }

}  // namespace tk
