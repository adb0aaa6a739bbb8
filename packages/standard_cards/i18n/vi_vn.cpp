// The standard deck's Vietnamese texts: card vocabulary, the 32 kinds, their
// skills and prompts.
#include "packages/standard_cards/i18n/tables.h"

namespace qd::standard_cards {
namespace {

// Supplies the Vietnamese wording as a constant array of key and text pairs, which viVNTexts
// exposes and loadDeckTexts loads last, under "vi_VN". Keys and % tokens match the English table,
// while the words around a token follow Vietnamese order: in "#AskForResponseMultiCard", Né, 1 and
// 2 for %arg, %arg2 and %arg3 give "Đánh ra lá Né thứ 1 trong 2 lá cần có". Long texts are split
// into adjacent literals that the compiler joins without a separator, so the space ending a piece
// must stay or two words run together. The spaces around "cấm bạn" in "prohibit" likewise belong
// to the text.
constexpr TextEntry kTexts[] = {
    {"standard_cards", "Bộ bài tiêu chuẩn"},
    {"unknown_card", "<b><font color=\"#B5BA00\">Lá bài ẩn</font></b>"},

    {"log_spade", "♠"},
    {"log_heart", "<font color=\"#CC3131\">♥</font>"},
    {"log_club", "♣"},
    {"log_diamond", "<font color=\"#CC3131\">♦</font>"},
    {"log_nosuit", "X"},
    {"log_unknown", "?"},

    {"spade", "Bích"},
    {"heart", "Cơ"},
    {"club", "Chuồn"},
    {"diamond", "Rô"},
    {"nosuit", "Không chất"},
    {"unknown", "Không rõ"},
    {"black", "Đen"},
    {"red", "<font color=\"#CC3131\">Đỏ</font>"},
    {"nocolor", "<font color=\"grey\">Không màu</font>"},
    {"suit", "Chất"},
    {"color", "Màu"},
    {"number", "Số"},

    {"basic_char", "CB"},
    {"trick_char", "KN"},
    {"equip_char", "TB"},
    {"non_basic_char", "PCB"},
    {"basic", "Bài cơ bản"},
    {"trick", "Bài kế"},
    {"equip", "Trang bị"},
    {"non_basic", "Bài phi cơ bản"},
    {"weapon", "Vũ khí"},
    {"armor", "Giáp"},
    {"defensive_horse", "Ngựa thủ"},
    {"defensive_ride", "Ngựa thủ"},
    {"offensive_horse", "Ngựa công"},
    {"offensive_ride", "Ngựa công"},
    {"equip_horse", "Ngựa"},
    {"treasure", "Bảo vật"},
    {"delayed_trick", "Kế trì hoãn"},
    {"damage_card-", "Gây sát thương"},
    {"multiple_targets-", "Nhiều mục tiêu"},

    {"type_weapon", "Ô vũ khí"},
    {"type_armor", "Ô giáp"},
    {"type_defensive_horse", "Ô ngựa thủ"},
    {"type_offensive_horse", "Ô ngựa công"},
    {"type_horse", "Ô ngựa"},

    {"method_use", "dùng"},
    {"method_response_play", "đánh ra"},
    {"method_response", "đáp lại"},
    {"method_draw", "rút"},
    {"method_discard", "bỏ"},
    {"prohibit", " cấm bạn "},

    {"reason_justmove", "Di chuyển"},
    {"reason_draw", "Rút bài"},
    {"reason_discard", "Bỏ bài"},
    {"reason_give", "Trao"},
    {"reason_put", "Đặt"},
    {"reason_put_in_discard", "Đưa vào chồng bỏ"},
    {"reason_prey", "Lấy"},
    {"reason_exchange", "Đổi"},
    {"reason_use", "Dùng"},
    {"reason_response", "Đánh ra"},
    {"reason_judge", "Phán xét"},
    {"reason_recast", "Đúc lại"},

    {"slash", "Chém"},
    {":slash",
     "Bài cơ bản<br/>Trong giai đoạn ra bài, dùng lên một người chơi khác trong tầm đánh: trừ khi "
     "họ dùng một lá Né, bạn gây cho họ 1 sát thương. Mỗi giai đoạn ra bài một lần."},
    {"#slash_skill", "Chọn một người trong tầm đánh để chém"},
    {"#slash_skill_multi", "Chọn tối đa %arg người trong tầm đánh để chém"},
    {"#slash-jink", "%src chém bạn: hãy dùng một lá Né"},
    {"#slash-jink-multi", "%src chém bạn: hãy dùng lá Né thứ %arg trong %arg2 lá cần có"},

    {"jink", "Né"},
    {":jink", "Bài cơ bản<br/>Dùng khi một lá Chém nhắm vào bạn, để hủy tác dụng của nó lên bạn."},

    {"peach", "Đào"},
    {":peach",
     "Bài cơ bản<br/>Trong giai đoạn ra bài, dùng lên chính mình khi bị thương để hồi 1 máu; hoặc "
     "dùng lên một người đang hấp hối để họ hồi 1 máu."},
    {"#peach_skill", "Ăn Đào để hồi 1 máu"},
    {"#peach_dying", "%dest đang hấp hối: cho họ một lá Đào?"},

    {"dismantlement", "Phá dỡ"},
    {":dismantlement",
     "Bài kế<br/>Trong giai đoạn ra bài, dùng lên một người chơi khác có bài ở bất kỳ khu nào: bỏ "
     "một lá trong số đó."},
    {"#dismantlement_skill", "Chọn một người khác có bài để bỏ một lá của họ"},

    {"snatch", "Cướp nhanh"},
    {":snatch",
     "Bài kế<br/>Trong giai đoạn ra bài, dùng lên một người chơi khác ở khoảng cách 1 có bài ở bất "
     "kỳ khu nào: lấy một lá trong số đó."},
    {"#snatch_skill", "Chọn một người khác ở khoảng cách 1 có bài để lấy một lá"},

    {"duel", "Đấu tay đôi"},
    {":duel",
     "Bài kế<br/>Trong giai đoạn ra bài, dùng lên một người chơi khác: bắt đầu từ họ, hai bên lần "
     "lượt đánh ra một lá Chém; ai không đánh ra trước thì nhận 1 sát thương từ người kia."},
    {"#duel_skill", "Chọn một người khác để đấu tay đôi"},

    {"collateral", "Mượn dao"},
    {":collateral",
     "Bài kế<br/>Trong giai đoạn ra bài, dùng lên một người chơi khác có vũ khí và chỉ định một "
     "người trong tầm đánh của họ: mục tiêu phải dùng Chém lên người đó, nếu không thì trao vũ khí "
     "cho bạn."},
    {"#collateral_skill", "Chọn một người khác đang cầm vũ khí"},
    {"#collateral_skill1", "Chọn người mà %src phải chém, trong tầm đánh của họ"},
    {"#collateral_skill2", "Buộc %src chém %dest"},
    {"#collateral-slash", "%src buộc bạn chém %dest, nếu không thì trao vũ khí cho %src"},

    {"ex_nihilo", "Từ hư không"},
    {":ex_nihilo", "Bài kế<br/>Trong giai đoạn ra bài, dùng lên chính mình: rút 2 lá."},
    {"#ex_nihilo_skill", "Rút 2 lá từ hư không"},

    {"nullification", "Hóa giải"},
    {":nullification",
     "Bài kế<br/>Dùng ngay trước khi một lá bài kế có tác dụng lên một mục tiêu, để hủy tác dụng "
     "đó. Cũng có thể hóa giải một lá Hóa giải khác."},

    {"savage_assault", "Man tộc xâm lấn"},
    {":savage_assault",
     "Bài kế<br/>Trong giai đoạn ra bài, dùng lên mọi người chơi khác: mỗi mục tiêu đánh ra một lá "
     "Chém hoặc nhận 1 sát thương từ bạn."},
    {"#savage_assault_skill", "Tấn công mọi người khác: họ phải đánh ra Chém"},

    {"archery_attack", "Mưa tên"},
    {":archery_attack",
     "Bài kế<br/>Trong giai đoạn ra bài, dùng lên mọi người chơi khác: mỗi mục tiêu đánh ra một lá "
     "Né hoặc nhận 1 sát thương từ bạn."},
    {"#archery_attack_skill", "Bắn mưa tên vào mọi người khác: họ phải đánh ra Né"},

    {"god_salvation", "Xuân ấm"},
    {":god_salvation",
     "Bài kế<br/>Trong giai đoạn ra bài, dùng lên mọi người chơi: mỗi mục tiêu bị thương hồi 1 "
     "máu."},
    {"#god_salvation_skill", "Mọi người bị thương hồi 1 máu"},

    {"amazing_grace", "Chia phần mùa gặt"},
    {":amazing_grace",
     "Bài kế<br/>Trong giai đoạn ra bài, dùng lên mọi người chơi: lật từ chồng rút số lá bằng số "
     "mục tiêu; lần lượt mỗi mục tiêu lấy một lá."},
    {"#amazing_grace_skill", "Lật bài để mọi người chia nhau"},

    {"lightning", "Sét đánh"},
    {":lightning",
     "Kế trì hoãn<br/>Trong giai đoạn ra bài, đặt vào khu phán xét của bạn. Ở giai đoạn phán xét, "
     "phán xét: nếu là Bích từ 2 đến 9, bạn nhận 3 sát thương sét không nguồn và lá này bị bỏ; nếu "
     "không, nó chuyển sang khu phán xét của người kế tiếp."},
    {"#lightning_skill", "Đặt Sét đánh vào khu phán xét của bạn"},

    {"indulgence", "Vui quên lối về"},
    {":indulgence",
     "Kế trì hoãn<br/>Trong giai đoạn ra bài, đặt vào khu phán xét của một người chơi khác. Ở giai "
     "đoạn phán xét của họ, họ phán xét: nếu không phải Cơ, họ bỏ qua giai đoạn ra bài của lượt "
     "đó."},
    {"#indulgence_skill", "Chọn một người khác để họ vui quên lối về"},

    {"#default_equip_skill", "Trang bị %arg"},
    {"#AskForResponseMultiCard", "Đánh ra lá %arg thứ %arg2 trong %arg3 lá cần có"},

    {"crossbow", "Liên nỏ"},
    {":crossbow",
     "Vũ khí, tầm 1<br/>Bắt buộc: trong giai đoạn ra bài, bạn dùng Chém không giới hạn số lần."},
    {"#crossbow_skill", "Liên nỏ"},
    {"qinggang_sword", "Thanh Cương kiếm"},
    {":qinggang_sword",
     "Vũ khí, tầm 2<br/>Bắt buộc: khi lá Chém của bạn nhắm vào một người, giáp của họ vô hiệu cho "
     "đến khi lá Chém đó xong với họ."},
    {"#qinggang_sword_skill", "Thanh Cương kiếm"},
    {"ice_sword", "Băng sương kiếm"},
    {":ice_sword",
     "Vũ khí, tầm 2<br/>Khi lá Chém của bạn sắp gây sát thương cho một người có bài trên tay hoặc "
     "trang bị, bạn có thể ngăn sát thương đó và lần lượt bỏ tối đa hai lá của họ."},
    {"#ice_sword_skill", "Băng sương kiếm"},
    {"double_swords", "Song kiếm"},
    {":double_swords",
     "Vũ khí, tầm 2<br/>Khi lá Chém của bạn nhắm vào một người khác giới, bạn có thể buộc họ bỏ "
     "một lá trên tay; nếu họ không bỏ, bạn rút 1 lá."},
    {"#double_swords_skill", "Song kiếm"},
    {"#double_swords-invoke", "Song kiếm của %src: bỏ một lá trên tay, nếu không họ rút 1 lá"},
    {"blade", "Trăng khuyết đao"},
    {":blade",
     "Vũ khí, tầm 3<br/>Khi lá Chém của bạn bị né, bạn có thể dùng thêm một lá Chém lên cùng mục "
     "tiêu."},
    {"#blade_skill", "Trăng khuyết đao"},
    {"#blade_slash", "Trăng khuyết đao: bạn có thể chém %src thêm lần nữa"},
    {"spear", "Xà mâu"},
    {":spear", "Vũ khí, tầm 3<br/>Bạn có thể dùng hoặc đánh ra hai lá trên tay như một lá Chém."},
    {"spear_skill&", "Xà mâu"},
    {":spear_skill&", "Bạn có thể dùng hoặc đánh ra hai lá trên tay như một lá Chém."},
    {"#spear_skill&", "Chọn hai lá trên tay làm một lá Chém"},
    {"axe", "Rìu phá đá"},
    {":axe",
     "Vũ khí, tầm 3<br/>Khi lá Chém của bạn bị né, bạn có thể bỏ hai lá (trừ chính cây rìu) để lá "
     "Chém vẫn trúng."},
    {"#axe_skill", "Rìu phá đá"},
    {"#axe-invoke", "Rìu phá đá: bỏ hai lá để lá Chém vẫn trúng %dest"},
    {"halberd", "Thiên kích"},
    {":halberd",
     "Vũ khí, tầm 4<br/>Lá Chém gồm toàn bộ bài trên tay của bạn có thể nhắm thêm tối đa hai mục "
     "tiêu."},
    {"#halberd_skill", "Thiên kích"},
    {"kylin_bow", "Kỳ lân cung"},
    {":kylin_bow",
     "Vũ khí, tầm 5<br/>Khi lá Chém của bạn gây sát thương cho một người, bạn có thể bỏ một con "
     "ngựa trong khu trang bị của họ."},
    {"#kylin_bow_skill", "Kỳ lân cung"},
    {"eight_diagram", "Bát quái kính"},
    {":eight_diagram",
     "Giáp<br/>Khi cần dùng hoặc đánh ra một lá Né, bạn có thể phán xét: nếu là lá đỏ, coi như bạn "
     "đã dùng hoặc đánh ra một lá Né."},
    {"#eight_diagram_skill", "Bát quái kính"},
    {"nioh_shield", "Khiên hộ thân"},
    {":nioh_shield", "Giáp<br/>Bắt buộc: lá Chém màu đen không có tác dụng lên bạn."},
    {"#nioh_shield_skill", "Khiên hộ thân"},
    {"dilu", "Đích Lư"},
    {":dilu", "Ngựa thủ<br/>Người khác tính khoảng cách đến bạn thêm 1."},
    {"#dilu_skill", "Đích Lư"},
    {"jueying", "Tuyệt Ảnh"},
    {":jueying", "Ngựa thủ<br/>Người khác tính khoảng cách đến bạn thêm 1."},
    {"#jueying_skill", "Tuyệt Ảnh"},
    {"zhuahuangfeidian", "Trảo Hoàng Phi Điện"},
    {":zhuahuangfeidian", "Ngựa thủ<br/>Người khác tính khoảng cách đến bạn thêm 1."},
    {"#zhuahuangfeidian_skill", "Trảo Hoàng Phi Điện"},
    {"chitu", "Xích Thố"},
    {":chitu", "Ngựa công<br/>Bạn tính khoảng cách đến người khác bớt 1."},
    {"#chitu_skill", "Xích Thố"},
    {"dayuan", "Đại Uyển"},
    {":dayuan", "Ngựa công<br/>Bạn tính khoảng cách đến người khác bớt 1."},
    {"#dayuan_skill", "Đại Uyển"},
    {"zixing", "Tử Tinh"},
    {":zixing", "Ngựa công<br/>Bạn tính khoảng cách đến người khác bớt 1."},
    {"#zixing_skill", "Tử Tinh"},
};

}  // namespace

// Returns a view of this file's own kTexts, not the English one: each table sits in an unnamed
// namespace, so the equal names never clash at link time and the lookup here finds the Vietnamese
// rows. The function itself has external linkage and must keep the signature declared in tables.h,
// since loadDeckTexts calls it through that declaration. The view owns nothing and its elements
// are const, so a caller can read the rows but not alter them through it. It carries no language
// name either; the "vi_VN" tag is given only at the loadTexts call, so the two have to be kept
// paired there.
std::span<const TextEntry> viVNTexts() { return kTexts; }

}  // namespace qd::standard_cards
