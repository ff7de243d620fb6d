#include "DoqRowIteratorGray.h"

#include "velimcore/RowBuffer.h"

bool DoqRowIteratorGray::readRow(Velim::RowBuffer &row) { return readCurrentRow(row.data()) == readLength(); }
