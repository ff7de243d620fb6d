// The numbers and texts the frame tests read from their resource libraries.
#pragma once

enum FrameTestString : unsigned { TestStringName = 1, TestStringLong = 2, TestStringFull = 3 };

#define TEN_UNITS u"0123456789"
#define FIFTY_UNITS TEN_UNITS TEN_UNITS TEN_UNITS TEN_UNITS TEN_UNITS
// 300 characters: longer than LoadStringW's first buffer.
#define TEST_LONG_TEXT FIFTY_UNITS FIFTY_UNITS FIFTY_UNITS FIFTY_UNITS FIFTY_UNITS FIFTY_UNITS
// 255 characters: exactly fills the first buffer.
#define TEST_FULL_TEXT FIFTY_UNITS FIFTY_UNITS FIFTY_UNITS FIFTY_UNITS FIFTY_UNITS u"abcde"
