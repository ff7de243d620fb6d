/*
 * Turns pixel planes into a whole file: every band runs through the forward wavelet, may be
 * colour-transformed together with the others, and is regrouped into the image writer's content.
 * The same analysis also serves to compute the expected result at a decode level. Pass
 * expectedAtLevel the output of analyseImage, not coefficients from losslessContent, which may be
 * colour-transformed.
 */
#include "MG3LosslessImage.h"

#include "MG3ForwardColor.h"
#include "MG3ReferenceSynthesis.h"

namespace mg3test {

Coefficients analyseImage(const LosslessImage &image) {
  Coefficients out;
  for (const Plane &band : image.pixels) out.push_back(forwardWavelet(band, image.header.levels, image.residuals));
  return out;
}

MG3ImageContent losslessContent(const LosslessImage &image) {
  Coefficients coefficients = analyseImage(image);
  const uint8_t code = image.header.transform;
  if ((code == 10 || code == 13) && coefficients.size() >= 3) forwardColor(coefficients);
  MG3ImageContent content;
  content.header = image.header;
  content.header.bands = static_cast<uint16_t>(image.pixels.size());
  content.planeset = image.planeset;
  content.choice = image.choice;
  content.record = image.record;
  content.classical = image.classical;
  // The analysis is indexed by band and then subband, the content by subband and then band. The
  // first band sets the subband count, so every band must have as many.
  content.coefficients.resize(coefficients.empty() ? 0 : coefficients[0].size());
  for (size_t s = 0; s < content.coefficients.size(); ++s)
    for (const Subbands &band : coefficients) content.coefficients[s].push_back(band[s].values);
  return content;
}

Bytes writeLosslessFile(const LosslessImage &image, std::vector<size_t> *descriptorBytes) {
  return writeMG3File(losslessContent(image), descriptorBytes);
}

Plane expectedAtLevel(const LosslessImage &image, const Coefficients &analysed, uint16_t band, int decodeLevel) {
  // The decoder undoes the colour transform exactly before it synthesises, so the untransformed
  // coefficients stand for what it synthesises from.
  return referenceSynthesis(analysed[band], int32_t(image.header.width), int32_t(image.header.height),
                            image.header.levels, decodeLevel);
}

}  // namespace mg3test
