// Numbers of sidcodec's display strings in its language resource library.
#pragma once

enum MrSidString : unsigned {
  kMrSidFormatName = 9100,
  kMrSidFormatDescription = 9101,
  kMrSidFormatRemark = 9102,
  kMrSidFormatString = 9103,
  kMrSidCorrelationName = 9104,
  kMrSidCorrelationDescription = 9105,
  kMrSidSampleFormatName = 9106,
  kMrSidSampleFormatDescription = 9107,
};
