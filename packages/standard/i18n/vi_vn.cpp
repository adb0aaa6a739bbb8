// The standard package's Vietnamese texts: an introduction to the role mode,
// its surrender texts, and the main table.
#include "packages/standard/i18n/tables.h"

namespace qd::standard {
namespace {

// Markdown, shown as the role mode's description.
constexpr std::string_view kRoleModeIntro = R"(# Chế độ thân phận

Mỗi người nhận một thân phận bí mật; chỉ thân phận **Chúa công** được lật ngửa từ đầu.

## Các phe

- **Chúa công** và **Trung thần**: tiêu diệt mọi Phản tặc và Nội gián.
- **Phản tặc**: hạ gục Chúa công.
- **Nội gián**: là người cuối cùng còn sống.

## Luật chính

1. Chúa công đi trước, sau đó theo chiều bàn.
2. Khi có đông hơn 4 người, Chúa công được thêm 1 máu tối đa.
3. Ai hạ gục một Phản tặc thì rút 3 lá.
4. Chúa công hạ gục một Trung thần thì phải bỏ hết bài trên tay và trang bị.

## Đầu hàng

Trung thần không bao giờ đầu hàng. Những người khác có thể đầu hàng khi ván đã kéo dài 5 phút, hoặc khi phe mình chỉ còn lại một mình họ.
)";

// clang-format off
constexpr TextEntry kTexts[] = {
    {":aaa_role_mode", kRoleModeIntro},
    {"time limitation: 5 min", "Ván đã kéo dài 5 phút"},
    {"left you alive", "Phe bạn chỉ còn lại bạn, đối đầu một phe duy nhất"},
    {"loyalist never surrender", "Trung thần không bao giờ đầu hàng"},
    {"anjiang", "Tướng ẩn"},
    {"game_rule", "Luật chơi"},
    {"gamerule_aborted", "Ô trang bị bị phế"},
    // The skill name of the cards drawn for killing a rebel.
    {"kill", "Thưởng hạ gục"},

    {"standard", "Gói tiêu chuẩn"},
    {"wei", "Ngụy"},
    {"shu", "Thục"},
    {"wu", "Ngô"},
    {"qun", "Quần hùng"},

    {"caocao", "Tào Tháo"},
    {"#caocao", "Kỳ thủ thời loạn"},
    {"illustrator:caocao", "Nhóm họa sĩ Quendrel"},
    {"~caocao", "Nghiệp lớn dang dở, mệnh trời chẳng về ta..."},
    {"$jianxiong1", "Thứ làm ta đau, nay về tay ta."},
    {"jianxiong", "Thu lưỡi"},
    {":jianxiong", "Sau khi bạn nhận sát thương từ một lá bài mà toàn bộ bài của nó đang ở khu xử lý, bạn có thể lấy lá đó."},
    {"$hujia1", "Cận vệ đâu rồi?"},
    {"hujia", "Cận vệ"},
    {":hujia", "Kỹ năng chúa công. Khi bạn cần dùng hoặc đánh ra một lá Né, bạn có thể lần lượt nhờ những người nước Ngụy khác đánh ra một lá thay bạn; lá đầu tiên được coi là của bạn."},
    {"#hujia-ask", "%src cần một lá Né: đánh ra thay họ?"},

    {"simayi", "Tư Mã Ý"},
    {"#simayi", "Lão hồ nhẫn nại"},
    {"illustrator:simayi", "Nhóm họa sĩ Quendrel"},
    {"~simayi", "Tính cả đời, rốt cuộc trời tính hơn..."},
    {"$guicai1", "Số mệnh ư? Để ta viết lại."},
    {"guicai", "Đổi mệnh"},
    {":guicai", "Trước khi lá phán xét của bất kỳ ai có hiệu lực, bạn có thể đánh ra một lá trên tay để thay nó."},
    {"#guicai-ask", "Đổi mệnh: bạn có thể đánh ra một lá trên tay để thay lá phán xét của %dest"},
    {"$fankui1", "Có qua có lại mới toại lòng nhau."},
    {"fankui", "Đáp trả"},
    {":fankui", "Sau khi bạn nhận sát thương, bạn có thể lấy một lá từ tay hoặc trang bị của nguồn sát thương (chỉ từ trang bị nếu nguồn là chính bạn)."},

    {"xiahoudun", "Hạ Hầu Đôn"},
    {"#xiahoudun", "Mãnh tướng một mắt"},
    {"illustrator:xiahoudun", "Nhóm họa sĩ Quendrel"},
    {"~xiahoudun", "Mất một mắt, chưa từng phụ nước Ngụy..."},
    {"$ganglie1", "Kẻ làm ta đau phải trả giá!"},
    {"ganglie", "Bất khuất"},
    {":ganglie", "Sau khi bạn nhận sát thương, bạn có thể phán xét: nếu không phải Cơ, nguồn sát thương phải bỏ hai lá trên tay, nếu không thì nhận 1 sát thương từ bạn."},

    {"zhangliao", "Trương Liêu"},
    {"#zhangliao", "Uy chấn bến Tiêu Dao"},
    {"illustrator:zhangliao", "Nhóm họa sĩ Quendrel"},
    {"~zhangliao", "Thân đã mỏi, ngựa cũng chẳng tiến..."},
    {"$tuxi1", "Ngựa nhanh quân nhẹ, thẳng vào doanh địch!"},
    {"tuxi", "Đột kích"},
    {":tuxi", "Khi giai đoạn rút bài của bạn bắt đầu, bạn có thể không rút mà lấy mỗi người một lá trên tay từ tối đa hai người khác."},
    {"#tuxi-ask", "Đột kích: chọn tối đa hai người khác có bài trên tay để lấy mỗi người một lá"},

    {"xuchu", "Hứa Chử"},
    {"#xuchu", "Hổ vệ cởi trần"},
    {"illustrator:xuchu", "Nhóm họa sĩ Quendrel"},
    {"~xuchu", "Sức lực... cạn rồi..."},
    {"$luoyi1", "Cởi bộ giáp này, càng sảng khoái!"},
    {"luoyi", "Cởi giáp"},
    {":luoyi", "Trong giai đoạn rút bài, bạn có thể rút bớt một lá; nếu làm vậy, lượt này Chém và Đấu tay đôi của bạn gây thêm 1 sát thương."},

    {"guojia", "Quách Gia"},
    {"#guojia", "Quỷ tài yểu mệnh"},
    {"illustrator:guojia", "Nhóm họa sĩ Quendrel"},
    {"~guojia", "Trời chẳng cho thêm năm tháng, biết làm sao..."},
    {"$tiandu1", "Ý trời đã vậy, nhận cũng chẳng thẹn."},
    {"tiandu", "Trời ban"},
    {":tiandu", "Sau khi lá phán xét của bạn có hiệu lực, bạn có thể lấy nó."},
    {"$yiji1", "Kế để lại, vẫn còn dùng được."},
    {"yiji", "Di kế"},
    {":yiji", "Sau mỗi 1 sát thương bạn nhận, bạn có thể xem hai lá trên cùng của chồng rút rồi chia chúng tùy ý cho bất kỳ ai."},
    {"#yiji-give", "Di kế: chia những lá này cho bất kỳ ai"},

    {"zhenji", "Chân Cơ"},
    {"#zhenji", "Giai nhân bên sông Lạc"},
    {"illustrator:zhenji", "Nhóm họa sĩ Quendrel"},
    {"~zhenji", "Sóng nước trôi xa, giấc mộng cũng tan..."},
    {"$luoshen1", "Trong làn sóng, hiện ra hy vọng."},
    {"luoshen", "Thần sông Lạc"},
    {":luoshen", "Khi giai đoạn chuẩn bị bắt đầu, bạn có thể phán xét; khi còn ra màu đen, bạn có thể phán xét tiếp. Mọi lá phán xét màu đen thuộc về bạn."},
    {"$qingguo1", "Hoa cả mắt rồi chứ?"},
    {"qingguo", "Mỹ ảnh"},
    {":qingguo", "Bạn có thể dùng hoặc đánh ra một lá đen trên tay như một lá Né."},
    {"#qingguo", "Mỹ ảnh: dùng hoặc đánh ra một lá đen trên tay như Né"},

    {"liubei", "Lưu Bị"},
    {"#liubei", "Người dệt chiếu nhân nghĩa"},
    {"illustrator:liubei", "Nhóm họa sĩ Quendrel"},
    {"~liubei", "Chí phục hưng, đành gửi lại người sau..."},
    {"$rende1", "Giúp người, thiên hạ quy tâm."},
    {"rende", "Nhân đức"},
    {":rende", "Trong giai đoạn ra bài, bạn có thể trao bao nhiêu lá trên tay tùy ý cho một người khác. Khi tổng số lá trao theo cách này trong giai đoạn lần đầu đạt hai, bạn hồi 1 máu."},
    {"#rende-active", "Nhân đức: trao bao nhiêu lá trên tay tùy ý cho một người khác"},
    {"$jijiang1", "Tướng sĩ đất Thục, theo ta xuất chinh!"},
    {"jijiang", "Triệu tướng"},
    {":jijiang", "Kỹ năng chúa công. Khi bạn cần dùng hoặc đánh ra một lá Chém, bạn có thể lần lượt nhờ những người nước Thục khác đánh ra một lá thay bạn; lá đầu tiên được coi là của bạn. Nếu không ai đáp lại trong giai đoạn ra bài, bạn không thể nhờ nữa trong giai đoạn đó."},
    {"#jijiang-ask", "%src cần một lá Chém: đánh ra thay họ?"},

    {"guanyu", "Quan Vũ"},
    {"#guanyu", "Tướng mặt đỏ trung nghĩa"},
    {"illustrator:guanyu", "Nhóm họa sĩ Quendrel"},
    {"~guanyu", "Sơ suất rồi, mối hận khó tan..."},
    {"$wusheng1", "Ánh đao tới đâu, không ai cản nổi!"},
    {"wusheng", "Võ hồn"},
    {":wusheng", "Bạn có thể dùng hoặc đánh ra một lá đỏ như một lá Chém."},
    {"#wusheng", "Võ hồn: dùng hoặc đánh ra một lá đỏ như Chém"},

    {"zhangfei", "Trương Phi"},
    {"#zhangfei", "Tiếng thét trên cầu Trường Bản"},
    {"illustrator:zhangfei", "Nhóm họa sĩ Quendrel"},
    {"~zhangfei", "Đại ca, đệ đi trước một bước..."},
    {"$paoxiao1", "Kẻ nào dám đánh với ta!"},
    {"paoxiao", "Gầm thét"},
    {":paoxiao", "Bắt buộc. Bạn dùng Chém không giới hạn số lần."},

    {"zhugeliang", "Gia Cát Lượng"},
    {"#zhugeliang", "Ngọa Long xuất sơn"},
    {"illustrator:zhugeliang", "Nhóm họa sĩ Quendrel"},
    {"~zhugeliang", "Sao rụng gò Ngũ Trượng, công chưa trọn..."},
    {"$guanxing1", "Thiên tượng đã rõ, lòng đã có tính."},
    {"guanxing", "Xem sao"},
    {":guanxing", "Khi giai đoạn chuẩn bị bắt đầu, bạn có thể xem X lá trên cùng của chồng rút (X là số người còn sống, tối đa 5), đặt một số lá lại lên trên và số còn lại xuống dưới, mỗi phần theo thứ tự bạn chọn."},
    {"$kongcheng1", "Thành không một bóng người, ngươi dám vào chăng?"},
    {"kongcheng", "Thành trống"},
    {":kongcheng", "Bắt buộc. Khi bạn không có lá nào trên tay, bạn không thể là mục tiêu của Chém hay Đấu tay đôi."},

    {"zhaoyun", "Triệu Vân"},
    {"#zhaoyun", "Toàn thân là gan"},
    {"illustrator:zhaoyun", "Nhóm họa sĩ Quendrel"},
    {"~zhaoyun", "Giáo đã gãy, nhưng lòng còn đó..."},
    {"$longdan1", "Cả người là gan, sợ gì nghìn quân!"},
    {"longdan", "Long đảm"},
    {":longdan", "Bạn có thể dùng hoặc đánh ra một lá Chém như Né, hoặc một lá Né như Chém."},
    {"#longdan", "Long đảm: dùng hoặc đánh ra Chém như Né, hoặc Né như Chém"},

    {"machao", "Mã Siêu"},
    {"#machao", "Kỵ sĩ gấm Tây Lương"},
    {"illustrator:machao", "Nhóm họa sĩ Quendrel"},
    {"~machao", "Gió Tây Lương, chẳng còn thổi tới nữa..."},
    {"$mashu1", "Ngựa nhanh, người còn nhanh hơn!"},
    {"mashu", "Kỵ thuật"},
    {":mashu", "Bắt buộc. Bạn tính khoảng cách đến người khác bớt 1."},
    {"$tieqi1", "Dưới vó sắt, không chốn né tránh!"},
    {"tieqi", "Vó sắt"},
    {":tieqi", "Khi lá Chém của bạn nhắm vào một mục tiêu, bạn có thể phán xét: nếu ra màu đỏ, mục tiêu đó không thể đáp lại lá Chém."},

    {"huangyueying", "Hoàng Nguyệt Anh"},
    {"#huangyueying", "Tài nữ khéo tay"},
    {"illustrator:huangyueying", "Nhóm họa sĩ Quendrel"},
    {"~huangyueying", "Cơ quan chưa xong, tiếc thay..."},
    {"$jizhi1", "Mẹo nhỏ, công dụng lớn."},
    {"jizhi", "Khéo trí"},
    {":jizhi", "Khi bạn dùng một lá kế thường không do bài khác chuyển thành, bạn có thể rút 1 lá."},
    {"$qicai1", "Xa hay gần, với ta đều như nhau."},
    {"qicai", "Kỳ tài"},
    {":qicai", "Bắt buộc. Bài kế của bạn không bị giới hạn khoảng cách."},

    {"sunquan", "Tôn Quyền"},
    {"#sunquan", "Giữ vững Đông Nam"},
    {"illustrator:sunquan", "Nhóm họa sĩ Quendrel"},
    {"~sunquan", "Cơ nghiệp Giang Đông, giao lại cho các ngươi..."},
    {"$zhiheng1", "Giữa lấy và bỏ, mới thấy cao thấp."},
    {"zhiheng", "Cân nhắc"},
    {":zhiheng", "Mỗi giai đoạn ra bài một lần, bạn có thể bỏ bao nhiêu lá tùy ý rồi rút lại bấy nhiêu."},
    {"#zhiheng-active", "Cân nhắc: bỏ bao nhiêu lá tùy ý, rồi rút lại bấy nhiêu"},
    {"$jiuyuan1", "Trai Giang Đông, giữ ta an toàn."},
    {"jiuyuan", "Cứu viện"},
    {":jiuyuan", "Kỹ năng chúa công, bắt buộc. Khi lá Đào của một người nước Ngô khác giúp bạn hồi máu, bạn hồi thêm 1."},

    {"ganning", "Cam Ninh"},
    {"#ganning", "Du hiệp buồm gấm"},
    {"illustrator:ganning", "Nhóm họa sĩ Quendrel"},
    {"~ganning", "Tiếng chuông... chẳng còn nghe thấy..."},
    {"$qixi1", "Đêm thật đẹp, ra tay!"},
    {"qixi", "Tập kích"},
    {":qixi", "Bạn có thể dùng một lá đen như một lá Phá dỡ."},
    {"#qixi", "Tập kích: dùng một lá đen như Phá dỡ"},

    {"lvmeng", "Lã Mông"},
    {"#lvmeng", "Ba ngày xa cách"},
    {"illustrator:lvmeng", "Nhóm họa sĩ Quendrel"},
    {"~lvmeng", "Sách vẫn chưa đọc xong..."},
    {"$keji1", "Nhịn một lúc, mới nên việc lớn."},
    {"keji", "Nhẫn nại"},
    {":keji", "Nếu trong giai đoạn ra bài của lượt này bạn chưa dùng hay đánh ra lá Chém nào, bạn có thể bỏ qua giai đoạn bỏ bài của lượt."},

    {"huanggai", "Hoàng Cái"},
    {"#huanggai", "Lão tướng cam chịu đòn roi"},
    {"illustrator:huanggai", "Nhóm họa sĩ Quendrel"},
    {"~huanggai", "Bộ xương già này, đáng lắm..."},
    {"$kurou1", "Đau da thịt, đổi lấy thời cơ!"},
    {"kurou", "Khổ nhục"},
    {":kurou", "Trong giai đoạn ra bài, bạn có thể mất 1 máu rồi rút 2 lá, bao nhiêu lần tùy ý."},
    {"#kurou-active", "Khổ nhục: mất 1 máu rồi rút 2 lá"},

    {"zhouyu", "Chu Du"},
    {"#zhouyu", "Ngọn lửa Xích Bích"},
    {"illustrator:zhouyu", "Nhóm họa sĩ Quendrel"},
    {"~zhouyu", "Đã sinh ra đời, còn gì hối tiếc..."},
    {"$yingzi1", "Khí thế phơi phới, ai dám tranh!"},
    {"yingzi", "Anh tư"},
    {":yingzi", "Trong giai đoạn rút bài, bạn có thể rút thêm một lá."},
    {"$fanjian1", "Đoán sai, thì chịu thiệt."},
    {"fanjian", "Phản gián"},
    {":fanjian", "Mỗi giai đoạn ra bài một lần, bạn có thể buộc một người khác chọn một chất rồi lấy một lá trên tay bạn, lật ngửa: nếu chất của lá khác chất đã chọn, bạn gây cho họ 1 sát thương."},
    {"#fanjian-active", "Phản gián: chọn một người khác để đoán chất"},

    {"daqiao", "Đại Kiều"},
    {"#daqiao", "Minh châu Giang Đông"},
    {"illustrator:daqiao", "Nhóm họa sĩ Quendrel"},
    {"~daqiao", "Phu quân, thiếp theo chàng đây..."},
    {"$guose1", "Ở lại cùng thiếp nhé."},
    {"guose", "Tuyệt sắc"},
    {":guose", "Bạn có thể dùng một lá Rô như một lá Vui quên lối về."},
    {"#guose", "Tuyệt sắc: dùng một lá Rô như Vui quên lối về"},
    {"$liuli1", "Đòn này, để người khác chịu nhé."},
    {"liuli", "Chuyển hướng"},
    {":liuli", "Khi bạn bị một lá Chém nhắm vào, bạn có thể bỏ một lá và chọn một người trong tầm đánh của bạn (không phải người dùng lá Chém): lá Chém nhắm vào người đó thay cho bạn."},
    {"#liuli-target", "Chuyển hướng: bỏ một lá để chuyển lá Chém sang một người trong tầm đánh"},

    {"luxun", "Lục Tốn"},
    {"#luxun", "Mũi nhọn của nho sinh"},
    {"illustrator:luxun", "Nhóm họa sĩ Quendrel"},
    {"~luxun", "Cái thấy của thư sinh, rốt cuộc cũng có sơ hở..."},
    {"$qianxun1", "Lùi một bước, trời cao biển rộng."},
    {"qianxun", "Khiêm nhường"},
    {":qianxun", "Bắt buộc. Bạn không thể là mục tiêu của Cướp nhanh hay Vui quên lối về."},
    {"$lianying1", "Kế nối kế, chẳng bao giờ dứt."},
    {"lianying", "Liên mưu"},
    {":lianying", "Sau khi bạn mất lá cuối cùng trên tay, bạn có thể rút 1 lá."},

    {"sunshangxiang", "Tôn Thượng Hương"},
    {"#sunshangxiang", "Quận chúa cầm cung"},
    {"illustrator:sunshangxiang", "Nhóm họa sĩ Quendrel"},
    {"~sunshangxiang", "Dây cung đứt, lòng cũng mỏi..."},
    {"$xiaoji1", "Mất trang bị ư, lấy lại là được!"},
    {"xiaoji", "Cung cơ"},
    {":xiaoji", "Sau khi bạn mất một lá trong khu trang bị, bạn có thể rút 2 lá, mỗi lá mất một lần."},
    {"$jieyin1", "Nguyện cùng chàng đồng lòng."},
    {"jieyin", "Kết duyên"},
    {":jieyin", "Mỗi giai đoạn ra bài một lần, bạn có thể bỏ hai lá trên tay và chọn một nam nhân đang bị thương: họ rồi đến bạn, nếu bị thương, mỗi người hồi 1 máu."},
    {"#jieyin-active", "Kết duyên: bỏ hai lá trên tay và chọn một nam nhân bị thương"},

    {"huatuo", "Hoa Đà"},
    {"#huatuo", "Thần y treo bầu"},
    {"illustrator:huatuo", "Nhóm họa sĩ Quendrel"},
    {"~huatuo", "Chữa được người, chẳng chữa được trời..."},
    {"$qingnang1", "Thuốc đến bệnh lui."},
    {"qingnang", "Diệu thủ"},
    {":qingnang", "Mỗi giai đoạn ra bài một lần, bạn có thể bỏ một lá trên tay để một người bị thương hồi 1 máu."},
    {"#qingnang-active", "Diệu thủ: bỏ một lá trên tay để một người bị thương hồi 1 máu"},
    {"$jijiu1", "Đừng sợ, có ta đây."},
    {"jijiu", "Cấp cứu"},
    {":jijiu", "Ngoài lượt của bạn, bạn có thể dùng một lá đỏ như một lá Đào."},
    {"#jijiu", "Cấp cứu: dùng một lá đỏ như Đào"},

    {"lvbu", "Lã Bố"},
    {"#lvbu", "Rồng giữa loài người"},
    {"illustrator:lvbu", "Nhóm họa sĩ Quendrel"},
    {"~lvbu", "Ai... còn cản nổi ta..."},
    {"$wushuang1", "Thiên hạ ai địch nổi ta!"},
    {"wushuang", "Vô song"},
    {":wushuang", "Bắt buộc. Mục tiêu lá Chém của bạn cần hai lá Né mới hủy được; người đấu tay đôi với bạn mỗi lần phải đánh ra hai lá Chém."},

    {"diaochan", "Điêu Thuyền"},
    {"#diaochan", "Vũ cơ dưới trăng"},
    {"illustrator:diaochan", "Nhóm họa sĩ Quendrel"},
    {"~diaochan", "Điệu múa này, rốt cuộc đã xong..."},
    {"$lijian1", "Hai vị tướng quân, sao không phân cao thấp?"},
    {"lijian", "Khiêu khích"},
    {":lijian", "Mỗi giai đoạn ra bài một lần, bạn có thể bỏ một lá và chọn hai nam nhân khác: người được chọn sau coi như dùng một lá Đấu tay đôi, không thể bị Hóa giải, lên người được chọn trước."},
    {"#lijian-active", "Khiêu khích: bỏ một lá và chọn hai nam nhân khác"},
    {"lijian_tip_1", "bị đấu tay đôi"},
    {"lijian_tip_2", "khởi xướng đấu tay đôi"},
    {"$biyue1", "Ánh trăng như nước, soi lòng ta."},
    {"biyue", "Ánh trăng"},
    {":biyue", "Khi giai đoạn kết thúc bắt đầu, bạn có thể rút 1 lá."},
};
// clang-format on

}  // namespace

// Vietnamese has this one table, so loadStandardTexts makes a single call for it, while zh_CN
// takes two and en_US three. The span views static storage and its length follows the array. A
// general's skill spreads over several keys: for jijiang, "$jijiang1" is the spoken line,
// "jijiang" the title, ":jijiang" the description and "#jijiang-ask" the prompt. Keep "%src" and
// "%dest" unchanged when rewording. Card names such as "Chém" and "Né" recur inside many
// descriptions, so renaming one means editing them all. The 5-minute surrender limit appears both
// in kRoleModeIntro and in its own entry.
std::span<const TextEntry> viVNTexts() { return kTexts; }

}  // namespace qd::standard
