// Copyright 2026 The tovimar Authors.
// Pascal text of the record's fields.

#ifndef TOVIMAR_WRITE_PASCAL_H_
#define TOVIMAR_WRITE_PASCAL_H_

#include <string>

#include "type.h"

/// Appends the field line of `item` at nesting `depth` (1 for the fields of
/// _cfg itself), ended by CR LF: a tab per level, the name padded to 20
/// columns, " : ", the type and ";". A nested record spans several lines,
/// its fields one tab deeper. `variant` >= 0 writes the item as that
/// variant of a union's variant record.
void write_item(const RecordItem& item, int depth, int variant,
                std::string& out);

/// Appends the Pascal text of `type` as it stands after "name : ", at
/// nesting `depth`.
void write_type(const Type& type, int depth, std::string& out);

#endif  // TOVIMAR_WRITE_PASCAL_H_
