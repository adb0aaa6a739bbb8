// The maneuvering package's Vietnamese texts: its eleven card kinds, their
// prompts, its equipment skills and recasting.
#include "packages/maneuvering/i18n/tables.h"

namespace qd::maneuvering {
namespace {

// clang-format off
constexpr TextEntry kTexts[] = {
    {"maneuvering", "Quân tranh"},
    {"thunder__slash", "Chém sấm"},
    {":thunder__slash", "Bài cơ bản<br/>Như một lá Chém, nhưng sát thương là sát thương sấm."},
    {"fire__slash", "Chém lửa"},
    {":fire__slash", "Bài cơ bản<br/>Như một lá Chém, nhưng sát thương là sát thương lửa."},
    {"analeptic", "Rượu mạnh"},
    {":analeptic", "Bài cơ bản<br/>Mỗi lượt một lần, trong giai đoạn ra bài, dùng lên chính mình: lá Chém kế tiếp của bạn trong lượt gây thêm 1 sát thương. Khi bạn hấp hối, dùng lên chính mình để hồi 1 máu."},
    {"iron_chain", "Xích sắt"},
    {":iron_chain", "Bài kế<br/>Trong giai đoạn ra bài, dùng lên một hoặc hai người: mỗi mục tiêu bị xích, hoặc được tháo xích nếu đang bị xích. Lá này cũng có thể đúc lại."},
    {"fire_attack", "Hỏa công"},
    {":fire_attack", "Bài kế<br/>Trong giai đoạn ra bài, dùng lên một người có bài trên tay: họ lật một lá trên tay; rồi bạn có thể bỏ một lá cùng chất trên tay để gây cho họ 1 sát thương lửa."},
    {"supply_shortage", "Cắt lương"},
    {":supply_shortage", "Kế trì hoãn<br/>Trong giai đoạn ra bài, đặt vào khu phán xét của một người khác ở khoảng cách 1. Ở giai đoạn phán xét, họ phán xét: nếu không phải Chuồn, họ bỏ qua giai đoạn rút bài của lượt đó."},
    {"guding_blade", "Cổ đĩnh đao"},
    {":guding_blade", "Vũ khí, tầm 2<br/>Bắt buộc: khi lá Chém của bạn gây sát thương cho người không có bài trên tay, sát thương tăng 1."},
    {"fan", "Quạt lửa"},
    {":fan", "Vũ khí, tầm 4<br/>Khi bạn dùng một lá Chém thường, bạn có thể đổi nó thành Chém lửa."},
    {"vine", "Giáp mây"},
    {":vine", "Giáp<br/>Bắt buộc: Chém thường, Man tộc xâm lấn và Mưa tên không có tác dụng lên bạn; sát thương lửa lên bạn tăng 1."},
    {"silver_lion", "Mũ sư tử bạc"},
    {":silver_lion", "Giáp<br/>Bắt buộc: sát thương lớn hơn 1 lên bạn giảm còn 1. Sau khi lá này rời khu trang bị của bạn, bạn hồi 1 máu."},
    {"hualiu", "Hoa Lưu"},
    {":hualiu", "Ngựa thủ<br/>Người khác tính khoảng cách đến bạn thêm 1."},
    {"#thunder__slash_skill", "Chọn một người trong tầm đánh cho lá Chém sấm"},
    {"#thunder__slash_skill_multi", "Chọn tối đa %arg người trong tầm đánh cho lá Chém sấm"},
    {"#fire__slash_skill", "Chọn một người trong tầm đánh cho lá Chém lửa"},
    {"#fire__slash_skill_multi", "Chọn tối đa %arg người trong tầm đánh cho lá Chém lửa"},
    {"#analeptic_skill", "Uống Rượu mạnh: lá Chém kế tiếp trong lượt gây thêm 1 sát thương"},
    {"#iron_chain_skill", "Chọn một hoặc hai người để xích hoặc tháo xích"},
    {"#fire_attack_skill", "Chọn một người có bài trên tay để hỏa công"},
    {"#supply_shortage_skill", "Chọn một người khác ở khoảng cách 1 để cắt lương"},
    {"#fire_attack-show", "%src hỏa công bạn: hãy lật một lá trên tay"},
    {"#fire_attack-discard", "Bạn có thể bỏ một lá %arg trên tay để gây 1 sát thương lửa cho %src"},
    {"#guding_blade_skill", "Cổ đĩnh đao"},
    {"#fan_skill", "Quạt lửa"},
    {"#vine_skill", "Giáp mây"},
    {"#silver_lion_skill", "Mũ sư tử bạc"},
    {"fire_attack_skill", "Hỏa công"},
    {"recast", "Đúc lại"},
    {":recast", "Đưa lá này vào chồng bỏ, rồi rút 1 lá."},
    {"#recast", "Đúc lại các lá đã chọn và rút lại bấy nhiêu"},
    {"_normal_use", "Dùng bình thường"},
};
// clang-format on

}  // namespace

// Loaded by declarePackage as "vi_VN". The three language files can each call their table kTexts
// because it sits in an unnamed namespace; only this function is seen outside. Placeholders go by
// name, not by place: the fire attack discard prompt packs the target's id before the suit, yet
// the sentence here puts %arg before %src. The same %arg is a suit in that prompt but the highest
// number of targets in the two "_multi" prompts, so the words around it must fit what the code
// passes. The letters with diacritics depend on the file keeping its encoding.
std::span<const TextEntry> viVNTexts() { return kTexts; }

}  // namespace qd::maneuvering
