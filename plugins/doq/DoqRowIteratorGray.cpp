/*
 * Reads grey bytes straight into the host's row, with no conversion buffer between.
 */
#include "DoqRowIteratorGray.h"

#include "HostCallGuard.h"
#include "velimcore/RowBuffer.h"

bool DoqRowIteratorGray::readRow(Velim::RowBuffer &row) {
  return PluginFrame::guardHostCall(false, [&] { return readCurrentRow(row.data()) == readLength(); });
}
