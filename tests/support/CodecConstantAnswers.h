// The answers a codec gives the host whatever the file (versions, capabilities, options), checked
// against one row of expected answers per codec.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "velimcore/FileSpecifier.h"
#include "velimcore/ImageFormatCodec.h"

struct CodecConstantAnswers {
  int major, minor, build;
  int multiFrame, multiFile;
  int formatStrings;
  // The options the codec supports; it refuses every other option from -1 to 5.
  std::vector<int> options;
};

inline void expectConstantAnswers(Velim::ImageFormatCodec &codec, const CodecConstantAnswers &expected) {
  int major = -1, minor = -1, build = -1;
  EXPECT_EQ(codec.getCodecVersion(major, minor, build), expected.build);
  EXPECT_EQ(major, expected.major);
  EXPECT_EQ(minor, expected.minor);
  EXPECT_EQ(build, expected.build);
  codec.getApiVersion(major, minor);
  EXPECT_EQ(major, 6);
  EXPECT_EQ(minor, 0);
  EXPECT_EQ(codec.isReadSupported(), 1);
  EXPECT_EQ(codec.isMultiFrame(), expected.multiFrame);
  EXPECT_EQ(codec.isMultiFile(), expected.multiFile);
  EXPECT_EQ(codec.hasReservedFeature(), 0);
  EXPECT_FALSE(codec.isWriteSupported());
  EXPECT_EQ(codec.openWriteFile(Velim::FileSpecifier()), nullptr);
  EXPECT_EQ(codec.numFormatStrings(), expected.formatStrings);
  for (int option = -1; option <= 5; ++option) {
    const bool supported = std::count(expected.options.begin(), expected.options.end(), option) > 0;
    EXPECT_EQ(codec.supportsOption(option), supported) << "option " << option;
  }
}
