// The test package's Vietnamese texts, loaded by its entry.
#include "packages/test/i18n/tables.h"

namespace qd::test {
namespace {

// clang-format off
constexpr TextEntry kTexts[] = {
    {"test_p_0", "Gói thử nghiệm"},
    {"test", "Thử nghiệm"},
    {"kivxusheng", "Người thử"},
    {"~kivxusheng", "Thử xong rồi, nghỉ thôi!"},
    {"blank_shibing", "Binh sĩ"},
    {"blank_nvshibing", "Nữ binh"},

    {"heal_hp", "Hồi máu"},
    {"lose_max_hp", "Giảm máu tối đa"},
    {"heal_max_hp", "Tăng máu tối đa"},
    {"kill", "Giết"},

    {"cheat", "Gian lận"},
    {":cheat", "Trong giai đoạn ra bài, bạn có thể chọn một loại bài rồi lấy một lá có tên tùy chọn thuộc loại đó."},
    {"#cheat", "Chọn loại bài bạn muốn"},
    {"control", "Điều khiển"},
    {":control", "Trong giai đoạn ra bài, bạn có thể chọn bao nhiêu người khác tùy ý để bắt đầu hoặc thôi điều khiển họ."},
    {"damage_maker", "Tạo sát thương"},
    {":damage_maker", "Trong giai đoạn ra bài, bạn có thể chọn một người chịu tác động và một nguồn (mặc định là bạn) để gây sát thương thuộc tính bất kỳ, làm mất hoặc hồi máu, đổi máu tối đa, giáp, cho nghỉ, giết hoặc hồi sinh."},
    {"#damage_maker", "Chọn thao tác và mục tiêu"},
    {"$damage_maker1", "Con số do ta định."},
    {"test_zhenggong", "Giành trước"},
    {":test_zhenggong", "Bắt buộc. Khi vòng đầu tiên bắt đầu, bạn có thêm một lượt."},
    {"change_hero", "Đổi tướng"},
    {":change_hero", "Trong giai đoạn ra bài, bạn có thể chọn một người để đổi tướng chính hoặc tướng phụ, bỏ tướng phụ, hoặc đổi giới tính hay thế lực của họ."},

    {"test_kansha", "Chém thử"},
    {"test_filter", "Lọc thử"},
    {"test_vs", "Chuyển hóa thử"},
};
// clang-format on

}  // namespace

// The span points into a constexpr array of static storage, so it stays valid after the call and
// nothing is copied here. The package's init passes it to loadTexts under "vi_VN", after
// declarePackage has run. One table serves the package, its generals and its skills together,
// where the Chinese texts are split by skill unit. Keys must match those used by the code and the
// Chinese tables; only the second string is translated. The array takes its size from its rows, so
// a new text needs no count changed.
std::span<const TextEntry> viVNTexts() { return kTexts; }

}  // namespace qd::test
