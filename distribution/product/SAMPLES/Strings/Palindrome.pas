{ Является ли строка палиндромом (пробелы не учитываются). }
program Palindrome;
var
  S, T: string;
  I: Integer;
  Same: Boolean;
begin
  Write('Строка: ');
  ReadLn(S);
  T := '';
  for I := 1 to Length(S) do
    if S[I] <> ' ' then
      T := T + S[I];
  Same := True;
  for I := 1 to Length(T) div 2 do
    if T[I] <> T[Length(T) - I + 1] then
      Same := False;
  if Same then
    WriteLn('Палиндром')
  else
    WriteLn('Не палиндром');
end.
