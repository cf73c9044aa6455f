#pragma once

#include "Common/Records.h"

#include <QStringList>

// Every field of a record as "FieldName: value", in declared order
// (Booleans as true/false, statuses as their ordinal).
QStringList recordFieldLines(const TRecordset &r);
