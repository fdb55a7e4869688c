// Level 23: Wei, the rival physician, throws lightning from his cloud. Every
// five seconds two of the three columns are struck; the player hops between
// the platforms and must stand under the free one, five times over.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

class level23 : public Component {
public:
    static constexpr const char* kName = "level23";
    static void describe(Fields<level23>& f);

    std::vector<Ref<Object>> posUp;    // where lightning appears over A, B, C
    std::vector<Ref<Object>> posDown;  // where the player stands on A, B, C
    int index = 0;                     // the next strike
    float timer = 4;                   // seconds since the last strike

    Ref<Button> btnTaiA, btnTaiB, btnTaiC;
    int playerPos = 1;  // 0 A, 1 B, 2 C
    Ref<Object> player;

    void onCreate() override;
    void onUpdate() override;
    void TaiAClick();
    void TaiBClick();
    void TaiCClick();

private:
    void strike(int column);
    void standOn(int platform);
    const TemplateDef* lightPre = nullptr;  // the lightning
};

// A bolt of lightning: it falls by itself (its template gives it a body)
// and goes out on the ground, or on the player, who is then hit.
class level23_light : public Component {
public:
    static constexpr const char* kName = "level23_light";
    static void describe(Fields<level23_light>&) {}

    void onContactBegin(Object& other) override;
};

}  // namespace tk
