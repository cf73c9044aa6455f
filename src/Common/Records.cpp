/*
 * Turns a stored status ordinal into a TGameStatus, rejecting out-of-range values.
 */
#include "Common/Records.h"

#include "Common/TextFile.h"

TGameStatus statusFromOrdinal(int ordinal)
{
    if (ordinal < 0 || ordinal > 3)
        throw TextFile::ReadError(QStringLiteral("%1 は状態の値として範囲外です。").arg(ordinal));
    return static_cast<TGameStatus>(ordinal);
}
