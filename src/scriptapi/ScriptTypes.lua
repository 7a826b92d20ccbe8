-- Our argument and result types, for the generator's type tables: each maps to the check,
-- read and push functions tolua_is<name>, tolua_to<name> and tolua_push<name> of
-- scriptapi/ScriptArgs.h, so every wrapper converts script values the same way.
_basic['ScriptNumber'] = 'scriptnumber'
_basic_ctype['scriptnumber'] = 'ScriptNumber'
_basic['ScriptInteger'] = 'scriptinteger'
_basic_ctype['scriptinteger'] = 'ScriptInteger'
_basic['ScriptText'] = 'scripttext'
_basic_ctype['scripttext'] = 'ScriptText'
_basic['ScriptTruth'] = 'scripttruth'
_basic_ctype['scripttruth'] = 'ScriptTruth'
_basic['ScriptUnsigned'] = 'scriptunsigned'
_basic_ctype['scriptunsigned'] = 'ScriptUnsigned'
_basic['ScriptString'] = 'scriptstring'
_basic_ctype['scriptstring'] = 'ScriptString'
_basic['ScriptOptionalString'] = 'scriptoptionalstring'
_basic_ctype['scriptoptionalstring'] = 'ScriptOptionalString'
_basic['ScriptNumberText'] = 'scriptnumbertext'
_basic_ctype['scriptnumbertext'] = 'ScriptNumberText'
