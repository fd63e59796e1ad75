/*
 * Decodes a fixed string of Hangul syllables on the first call and returns the same vector of
 * offsets from U+AC00 each time.
 */
#include "frequent_syllables.h"

#include <string>

const std::vector<int>& frequent_syllables() {
    // As count-syllables.sh printed it.
    static const std::vector<int> syllables = [] {
        const std::string text =
        "이다는하에지가고을로서의니기를어그한은아도나사리있시만라게들해면스자인일으것보수"
        "대요정제주전마오여적되상데용거트내드과었간장할구입습부분우미야까무비러모문글음려"
        "했진생소없저않치신때위터말동와안히래바세포단개버명경같유화중더파번던성색실공런프"
        "된작각월합많원계람임건두르검블조관네영움후체국디력행른타크회겠금선당든방물연업본"
        "식재운점직호등발결록루반커능좋메피처렇알워았너년살며줄레예집느매심잘차현목코군못";
        std::vector<int> out;
        // Three UTF-8 bytes a syllable: 가 is EA B0 80, so 0xA000 | 0xC00 | 0 is 0xAC00, number 0.
        for (size_t k = 0; k + 2 < text.size(); k += 3)
            out.push_back(((text[k] & 0x0F) << 12 | (text[k + 1] & 0x3F) << 6 | (text[k + 2] & 0x3F)) - 0xAC00);
        return out;
    }();
    return syllables;
}
