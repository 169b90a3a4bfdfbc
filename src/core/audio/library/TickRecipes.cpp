#include "core/audio/library/TickRecipes.h"

#include <array>

namespace kivo {

namespace {

constexpr std::array<TickPartial, 4> kMetallic{
    {{3300, 1.0, 0.0045}, {4850, 0.62, 0.0034}, {6400, 0.4, 0.0025}, {8900, 0.22, 0.0016}}};
constexpr std::array<TickPartial, 3> kSoft{
    {{2100, 1.0, 0.006}, {3050, 0.45, 0.0042}, {4200, 0.2, 0.0028}}};
constexpr std::array<TickPartial, 3> kCrisp{
    {{4200, 1.0, 0.0026}, {6300, 0.7, 0.0018}, {9100, 0.4, 0.0011}}};
constexpr std::array<TickPartial, 3> kTactile{
    {{1450, 1.0, 0.007}, {2250, 0.55, 0.0045}, {3400, 0.25, 0.0026}}};
constexpr std::array<TickPartial, 5> kPremium{{{2950, 1.0, 0.0058},
                                               {4350, 0.66, 0.0044},
                                               {5900, 0.42, 0.0031},
                                               {8100, 0.24, 0.002},
                                               {11200, 0.12, 0.0012}}};
constexpr std::array<TickPartial, 3> kSoftBass{
    {{220, 1.0, 0.016}, {640, 0.3, 0.008}, {1180, 0.14, 0.004}}};
constexpr std::array<TickPartial, 3> kWarm{
    {{300, 1.0, 0.013}, {880, 0.34, 0.007}, {1650, 0.15, 0.0035}}};
constexpr std::array<TickPartial, 3> kDeepTactile{
    {{165, 1.0, 0.0185}, {480, 0.28, 0.009}, {1010, 0.1, 0.0042}}};
constexpr std::array<TickPartial, 4> kPremiumBass{
    {{260, 1.0, 0.0145}, {700, 0.36, 0.0075}, {1320, 0.2, 0.0042}, {2450, 0.1, 0.0024}}};
constexpr std::array<TickPartial, 3> kSoftMechanical{
    {{340, 1.0, 0.0115}, {1150, 0.4, 0.0055}, {2120, 0.18, 0.0028}}};

// In the order of HapticTickSound.
const std::array<TickRecipe, 10> kRecipes{{
    {0.028, kMetallic, 0.3, 0.0011, 1.15, 0.3F},
    {0.03, kSoft, 0.12, 0.0009, 0.85, 0.24F},
    {0.02, kCrisp, 0.42, 0.0008, 1.35, 0.3F},
    {0.032, kTactile, 0.22, 0.0013, 1.05, 0.28F},
    {0.034, kPremium, 0.2, 0.001, 1.0, 0.27F},
    {0.042, kSoftBass, 0.06, 0.0012, 0.85, 0.26F},
    {0.038, kWarm, 0.08, 0.0011, 0.9, 0.26F},
    {0.046, kDeepTactile, 0.05, 0.0013, 1.0, 0.28F},
    {0.04, kPremiumBass, 0.1, 0.001, 0.95, 0.27F},
    {0.035, kSoftMechanical, 0.16, 0.0009, 1.05, 0.27F},
}};

} // namespace

const TickRecipe& tickRecipe(HapticTickSound tick) {
    return kRecipes[caseIndex(tick)];
}

} // namespace kivo
