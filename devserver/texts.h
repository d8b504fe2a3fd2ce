/*
 * Holds fixed messages for people as constants, each a pair of literals with Russian first and
 * Kazakh second; nothing here chooses the language. The order matters because both halves have the
 * same type, so a swapped pair would still compile and show the wrong language. The texts have no
 * placeholders: numbers and waiting times are written out in the words, so a change has to be made
 * in both halves. The constants are inline, so the sources that include this header share one
 * object for each, without a definition in a .cpp file.
 */
#pragma once

#include "devserver/api_error.h"

// The server's own texts for people, in Russian and Kazakh.
namespace devserver::texts {

inline const Text notFound{QStringLiteral("Не найдено"), QStringLiteral("Табылмады")};
inline const Text methodNotAllowed{QStringLiteral("Этот метод здесь не поддерживается"),
                                   QStringLiteral("Бұл әдіске мұнда қолдау жоқ")};
// Says that a JSON object was expected, so it fits a body that is valid JSON but an array or a
// number as well as one that does not parse.
inline const Text badBody{QStringLiteral("Запрос не прочитан: ожидался JSON-объект"),
                          QStringLiteral("Сұрау оқылмады: JSON нысаны күтілді")};
inline const Text validationFailed{QStringLiteral("Проверьте введённые данные"),
                                   QStringLiteral("Енгізілген деректерді тексеріңіз")};
inline const Text internalError{QStringLiteral("Внутренняя ошибка сервера"), QStringLiteral("Сервердің ішкі қатесі")};
// Blames how the request itself was put together, where badBody blames content that is not a JSON
// object.
inline const Text badRequest{QStringLiteral("Запрос не прочитан: он составлен с ошибкой"),
                             QStringLiteral("Сұрау оқылмады: ол қате құрастырылған")};
inline const Text bodyTooLarge{QStringLiteral("Запрос слишком большой"), QStringLiteral("Сұрау тым үлкен")};
inline const Text headTooLarge{QStringLiteral("Заголовки запроса слишком большие"),
                               QStringLiteral("Сұрау тақырыптары тым үлкен")};
// Covers a request that came only in part: the words say it did not arrive whole in time, not that
// the server was slow to answer.
inline const Text requestTimeout{QStringLiteral("Запрос не пришёл целиком вовремя"),
                                 QStringLiteral("Сұрау уақытында толық келмеді")};
inline const Text notImplemented{QStringLiteral("Такой запрос этот сервер не принимает"),
                                 QStringLiteral("Бұл сервер мұндай сұрауды қабылдамайды")};
// The wait is part of the words: one minute here, a few seconds in storageUnavailable. Nothing
// computes it, so a different wait means editing both languages.
inline const Text serverBusy{QStringLiteral("Сервер занят, попробуйте через минуту"),
                             QStringLiteral("Сервер бос емес, бір минуттан соң қайталаңыз")};
// Tells the person that the change was not saved and asks for a repeat, so it is true only where
// the change has not been kept.
inline const Text storageUnavailable{QStringLiteral("Сервер не смог сохранить изменение, повторите через несколько секунд"),
                                     QStringLiteral("Сервер өзгерісті сақтай алмады, бірнеше секундтан соң қайталаңыз")};
inline const Text webSocketOnly{QStringLiteral("Здесь нужно подключение WebSocket"),
                                QStringLiteral("Мұнда WebSocket қосылымы керек")};

// Sign-in and rights
inline const Text deviceUnauthorized{QStringLiteral("Устройство не подключено или отключено администратором"),
                                     QStringLiteral("Құрылғы қосылмаған немесе әкімші ажыратқан")};
inline const Text personUnauthorized{QStringLiteral("Войдите заново"), QStringLiteral("Қайта кіріңіз")};
// Names the number and the password together without saying which was wrong. Splitting it in two
// would reveal whether a number is known.
inline const Text wrongCredentials{QStringLiteral("Неверный номер или пароль"),
                                   QStringLiteral("Нөмір немесе құпиясөз қате")};
inline const Text accountLocked{QStringLiteral("Слишком много попыток входа. Попробуйте позже"),
                                QStringLiteral("Кіру әрекеті тым көп. Кейінірек қайталаңыз")};
// Asks for a code from an authenticator app; enrolRequired is for the person who has yet to
// connect one.
inline const Text secondFactorRequired{QStringLiteral("Введите код из приложения-аутентификатора"),
                                       QStringLiteral("Аутентификатор қосымшасының кодын енгізіңіз")};
inline const Text enrolRequired{QStringLiteral("Подключите приложение-аутентификатор"),
                                QStringLiteral("Аутентификатор қосымшасын қосыңыз")};
inline const Text networkChoice{QStringLiteral("Выберите сеть"), QStringLiteral("Желіні таңдаңыз")};
// Sends the person back to the start of sign-in because the time for the code has run out;
// wrongCode says nothing of starting over.
inline const Text challengeExpired{QStringLiteral("Время на ввод кода вышло. Войдите заново"),
                                   QStringLiteral("Кодты енгізу уақыты өтті. Қайта кіріңіз")};
inline const Text wrongCode{QStringLiteral("Неверный код"), QStringLiteral("Код қате")};
inline const Text codeRequired{QStringLiteral("Введите код из приложения"),
                               QStringLiteral("Қосымшадағы кодты енгізіңіз")};
inline const Text passwordChangeRequired{QStringLiteral("Смените временный пароль, чтобы продолжить"),
                                         QStringLiteral("Жалғастыру үшін уақытша құпиясөзді ауыстырыңыз")};
inline const Text currentPasswordWrong{QStringLiteral("Текущий пароль указан неверно"),
                                       QStringLiteral("Ағымдағы құпиясөз қате көрсетілді")};
// The minimum of 8 is spelled out in both strings, and 8 itself is enough: 7 characters are too
// short, 8 are not. A different minimum needs both languages edited together with the rule.
inline const Text passwordTooShort{QStringLiteral("Пароль должен быть не короче 8 символов"),
                                   QStringLiteral("Құпиясөз кемінде 8 таңбадан тұруы керек")};
// Digit and letter have separate texts so that each names the one thing to add: "abcdefgh" lacks a
// digit and "12345678" a letter, though both have 8 characters.
inline const Text passwordNeedsDigit{QStringLiteral("Добавьте в пароль хотя бы одну цифру"),
                                     QStringLiteral("Құпиясөзге кемінде бір цифр қосыңыз")};
inline const Text passwordNeedsLetter{QStringLiteral("Добавьте в пароль хотя бы одну букву"),
                                      QStringLiteral("Құпиясөзге кемінде бір әріп қосыңыз")};
inline const Text passwordSame{QStringLiteral("Новый пароль должен отличаться от текущего"),
                               QStringLiteral("Жаңа құпиясөз ағымдағыдан өзгеше болуы керек")};
inline const Text fieldRequired{QStringLiteral("Заполните это поле"), QStringLiteral("Бұл өрісті толтырыңыз")};
inline const Text fieldTooLong{QStringLiteral("Слишком длинный текст"), QStringLiteral("Мәтін тым ұзын")};
inline const Text fieldInvalid{QStringLiteral("Недопустимое значение"), QStringLiteral("Жарамсыз мән")};
// The general refusal; noDeviceRight and noOverrideRight name the missing right, which tells the
// person what to ask for.
inline const Text forbidden{QStringLiteral("Недостаточно прав"), QStringLiteral("Құқық жеткіліксіз")};
inline const Text noDeviceRight{QStringLiteral("Нет права подключать устройства"),
                                QStringLiteral("Құрылғыларды қосу құқығы жоқ")};
inline const Text noOverrideRight{QStringLiteral("Нет права выдавать заказы без отметок"),
                                  QStringLiteral("Тапсырыстарды белгісіз беру құқығы жоқ")};
inline const Text otherRestaurant{QStringLiteral("Это другой филиал"), QStringLiteral("Бұл басқа филиал")};
inline const Text otherStation{QStringLiteral("Это задание другой станции"),
                               QStringLiteral("Бұл басқа станцияның тапсырмасы")};
// Blames the screen, not the person, so it does not suggest that more rights would help.
inline const Text wrongDeviceKind{QStringLiteral("Это действие недоступно на этом экране"),
                                  QStringLiteral("Бұл әрекет осы экранда қолжетімсіз")};

// Kitchen rules
inline const Text taskState{QStringLiteral("Это действие сейчас недоступно: заказ уже в другом состоянии"),
                            QStringLiteral("Бұл әрекет қазір қолжетімсіз: тапсырыс басқа күйде")};
inline const Text dishState{QStringLiteral("Блюдо уже в другом состоянии"),
                            QStringLiteral("Тағам басқа күйде")};
// States a cancelled order alone; orderFinished joins handed out and cancelled and leaves open
// which one it was.
inline const Text taskCancelled{QStringLiteral("Заказ отменён"), QStringLiteral("Тапсырыс тоқтатылды")};
inline const Text taskOnHold{QStringLiteral("Этот заказ пока нельзя начинать"),
                             QStringLiteral("Бұл тапсырысты әзірге бастауға болмайды")};
inline const Text ordersOnly{QStringLiteral("Эта станция отмечает только целые заказы"),
                             QStringLiteral("Бұл станция тек тұтас тапсырыстарды белгілейді")};
// The Russian word for undoing here shares its root with "cancelled" in taskCancelled, but the
// Kazakh uses two different words. Keep them apart when editing: this one is about taking an
// action back, not about cancelling an order.
inline const Text undoWindowPassed{QStringLiteral("Время для отмены прошло"),
                                   QStringLiteral("Қайтару уақыты өтті")};
inline const Text orderFinished{QStringLiteral("Заказ уже выдан или отменён"),
                                QStringLiteral("Тапсырыс берілген немесе тоқтатылған")};
// This text and the next two name different obstacles: one item still being prepared, stations not
// finished, items not marked. The last one asks the reader to act; the first two report a wait.
inline const Text itemNotReady{QStringLiteral("Эта позиция ещё готовится"),
                               QStringLiteral("Бұл позиция әлі дайындалуда")};
inline const Text stationsNotReady{QStringLiteral("Не все станции закончили"),
                                   QStringLiteral("Барлық станция аяқтаған жоқ")};
inline const Text itemsNotChecked{QStringLiteral("Отметьте все позиции"),
                                  QStringLiteral("Барлық позицияны белгілеңіз")};
inline const Text readyElsewhere{QStringLiteral("Готовым этот заказ отмечает другой сотрудник"),
                                 QStringLiteral("Бұл тапсырысты дайын деп басқа қызметкер белгілейді")};
inline const Text alreadyAssembling{QStringLiteral("Сборка уже начата"), QStringLiteral("Жинау басталып қойған")};
// Joins two cases, an order that is not a pre-order and a pre-order already started, so the reader
// cannot tell which one applied.
inline const Text notUpcoming{QStringLiteral("Это не предзаказ или он уже начат"),
                              QStringLiteral("Бұл алдын ала тапсырыс емес немесе басталып қойған")};
inline const Text offlineUnavailable{
    QStringLiteral("Компьютер филиала без связи с Vemba: отметка блюд сейчас недоступна"),
    QStringLiteral("Филиал компьютері Vemba-мен байланыссыз: тағамдарды белгілеу қазір қолжетімсіз")};
// Speaks of an identifier used before for a different action. A plain repeat of the same action is
// not what it describes.
inline const Text eventIdReused{QStringLiteral("Этот идентификатор события уже использован для другого действия"),
                                QStringLiteral("Бұл оқиға идентификаторы басқа әрекетке қолданылған")};
inline const Text idempotencyKeyReused{QStringLiteral("Этот ключ запроса уже использован для другого запроса"),
                                       QStringLiteral("Бұл сұрау кілті басқа сұрауға қолданылған")};
inline const Text stopListClosed{QStringLiteral("Стоп-лист меняет администратор"),
                                 QStringLiteral("Стоп-парақты әкімші өзгертеді")};
inline const Text assignmentEnded{QStringLiteral("Смена уже закрыта"), QStringLiteral("Ауысым жабылған")};
inline const Text stationInactive{QStringLiteral("Эта станция выключена"), QStringLiteral("Бұл станция өшірулі")};

} // namespace devserver::texts
