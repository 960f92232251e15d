// ArrayStateBits.h - for tests and benchmarks only: two array state records compared
// member by member, bit for bit.
#pragma once

#include <cstring>
#include <string>

#include "ArrayState.h"

/// The first member in which two records differ bit for bit ("" when none does; a
/// member's padding never counts).
inline std::string FirstDifference(const ArrayState& a, const ArrayState& b) {
    // Bytes are compared, not values, so 0.0 and -0.0 count as different, while two NaNs with the
    // same bits count as equal. Both arguments must have the same type, since the size is taken
    // from x alone.
    const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    // All comparisons run while the table is built, before the loop looks at one. A member without
    // a row here is not compared, so a member added to ArrayState needs its own row or a
    // difference in it goes unnoticed.
    const struct {
        const char* name;
        bool same;
    } members[] = {
        {"abStage", same(a.abStage, b.abStage)},
        {"cdStage", same(a.cdStage, b.cdStage)},
        {"motorsStage", same(a.motorsStage, b.motorsStage)},
        {"radStage", same(a.radStage, b.radStage)},
        {"abBlanketAnim", same(a.abBlanketAnim, b.abBlanketAnim)},
        {"abMastAnim", same(a.abMastAnim, b.abMastAnim)},
        {"motorsAnim", same(a.motorsAnim, b.motorsAnim)},
        {"abBgaAnim", same(a.abBgaAnim, b.abBgaAnim)},
        {"abBlanket", same(a.abBlanket, b.abBlanket)},
        {"abMast", same(a.abMast, b.abMast)},
        {"motors", same(a.motors, b.motors)},
        {"abBga", same(a.abBga, b.abBga)},
        {"cdBlanketAnim", same(a.cdBlanketAnim, b.cdBlanketAnim)},
        {"cdMastAnim", same(a.cdMastAnim, b.cdMastAnim)},
        {"cdBgaAnim", same(a.cdBgaAnim, b.cdBgaAnim)},
        {"cdBlanket", same(a.cdBlanket, b.cdBlanket)},
        {"cdMast", same(a.cdMast, b.cdMast)},
        {"cdBga", same(a.cdBga, b.cdBga)},
        {"sarjAnim", same(a.sarjAnim, b.sarjAnim)},
        {"radAnim", same(a.radAnim, b.radAnim)},
        {"sarj", same(a.sarj, b.sarj)},
        {"rad", same(a.rad, b.rad)},
        {"abBgaMotor", same(a.abBgaMotor, b.abBgaMotor)},
        {"cdBgaMotor", same(a.cdBgaMotor, b.cdBgaMotor)},
        {"sarjMotor", same(a.sarjMotor, b.sarjMotor)},
        {"autoSun", same(a.autoSun, b.autoSun)},
        {"deploy", same(a.deploy, b.deploy)},
        {"abPower", same(a.abPower, b.abPower)},
        {"cdPower", same(a.cdPower, b.cdPower)},
        {"powerValue", same(a.powerValue, b.powerValue)},
        {"abFactorTarget", same(a.abFactorTarget, b.abFactorTarget)},
        {"abFactor", same(a.abFactor, b.abFactor)},
        {"cdFactorTarget", same(a.cdFactorTarget, b.cdFactorTarget)},
        {"cdFactor", same(a.cdFactor, b.cdFactor)},
        {"abTargetFlag", same(a.abTargetFlag, b.abTargetFlag)},
        {"cdTargetFlag", same(a.cdTargetFlag, b.cdTargetFlag)},
    };
    // The order of the rows decides which name is reported: if both cdStage and rad differ, the
    // result is "cdStage" and the difference in rad is not mentioned.
    for (const auto& m : members)
        if (!m.same) return m.name;
    return "";
}
